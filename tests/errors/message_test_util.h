// Reading the panel's messages and this process's log lines in the tests.
#pragma once

#include <QLabel>
#include <QStringList>
#include <gtest/gtest.h>

#include "ui/error_messages.h"
#include "ui/kvhomewindow.h"

namespace kvtest {

// Standard error of this process while the object lives (GoogleTest's
// capture, which redirects the descriptor, so every thread's lines count).
class StderrLog {
public:
    StderrLog() { testing::internal::CaptureStderr(); }
    ~StderrLog() {
        if (!taken)
            testing::internal::GetCapturedStderr();
    }
    StderrLog(const StderrLog&) = delete;
    StderrLog& operator=(const StderrLog&) = delete;
    QString Take() {
        taken = true;
        return QString::fromStdString(testing::internal::GetCapturedStderr());
    }

private:
    bool taken = false;
};

inline int CountLines(const QString& log, const QString& line) {
    return log.split(QLatin1Char('\n')).count(line);
}

// Once "kvzelmo: TEXT" when it appeared, once "kvzelmo: <cleared> TEXT" when it went.
inline void ExpectLoggedOnceEach(const QString& log, const QString& text) {
    EXPECT_EQ(CountLines(log, "kvzelmo: " + text), 1) << log.toStdString();
    EXPECT_EQ(CountLines(log, "kvzelmo: " + ErrorClearedText().arg(text)), 1) << log.toStdString();
}

// The text up under `code`; empty when none is.
inline QString MessageText(const KVHomeWindow& window, int code) {
    for (const ErrorMessageList::Entry& entry : window.errorMessages().entries())
        if (entry.code == code)
            return entry.text;
    return QString();
}

// The message is in the panel exactly once: among the label's lines (whole,
// or cut short with "…" when the line is too narrow) and in its tool tip.
inline bool ShownOnce(const KVHomeWindow& window, const QString& text) {
    const QLabel* label = window.noSensorLabel;
    if (!label || label->isHidden() || text.isEmpty())
        return false;
    int lines = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n'))) {
        if (line == text || (line.endsWith(QChar(0x2026)) && text.startsWith(line.chopped(1))))
            ++lines;
    }
    return lines == 1 && label->toolTip().split(QLatin1Char('\n')).count(text) == 1;
}

}  // namespace kvtest
