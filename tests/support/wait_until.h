// Waiting for something that happens on another thread or in the event loop,
// checked with GoogleTest. (Qt's QTRY_* macros report to a QTest run, which a
// GoogleTest binary does not have: a failing one would pass silently.)
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace kvtest {

constexpr int kDefaultWaitMs = 5000;

// Keeps the event loop running until `done` holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kDefaultWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return done();
}

}  // namespace kvtest

// Wait until the two sides are equal (or the time is up), then assert it, so
// that a failure names both values.
#define ASSERT_EVENTUALLY_EQ_WITHIN(actual, expected, timeoutMs)                      \
    do {                                                                              \
        kvtest::WaitUntil([&] { return (actual) == (expected); }, (timeoutMs));       \
        ASSERT_EQ(actual, expected);                                                  \
    } while (0)
#define ASSERT_EVENTUALLY_EQ(actual, expected) \
    ASSERT_EVENTUALLY_EQ_WITHIN(actual, expected, kvtest::kDefaultWaitMs)
#define ASSERT_EVENTUALLY_TRUE(condition)                          \
    do {                                                           \
        kvtest::WaitUntil([&] { return bool(condition); });        \
        ASSERT_TRUE(condition);                                    \
    } while (0)
