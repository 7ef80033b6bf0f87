// No xrandr on PATH: reports still move the sensor's icon, the session keeps
// reading, and the GUI thread keeps running and painting.
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "badinput_util.h"
#include "e2e_util.h"

namespace {

using kvtest::E2eWindow;
using kvtest::SensorPort;
using kvtest::WaitUntil;

constexpr uint64_t kIdA = 0x07060504030201;

// Counts paint events of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(MissingXrandrTest, ReportsAreHandledAndTheWindowKeepsPainting) {
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "needs a writable /dev to make /dev/ttyUSB… links to the simulated sensors (run as root)";
    QTemporaryDir emptyBin;
    kvtest::ScopedEnv path("PATH", emptyBin.path().toUtf8());
    ASSERT_TRUE(QStandardPaths::findExecutable("xrandr").isEmpty());
    gDisableAllSensor = false;

    E2eWindow w(emptyBin.path(), [] { kvtest::SetIniValue("autoHiddenAfterAutoRun", false); });
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    // An older sensor (protocol 1): every report is a new direction, so each
    // can wait for the one before it to be handled. A failing start of the
    // tool is quick, but not under every sanitizer (ThreadSanitizer: ~1 s),
    // and reports that pile up meanwhile would share one read.
    SensorPort a(kIdA);
    SensorIdentity older = a.sensor.Identity();
    older.protocolVersion = 1;
    a.sensor.SetIdentity(older);
    CMySensorBmp* icon = w.Plug(a);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->GetLinkedDisplay(), nullptr);  // so every turn tries to run the tool

    PaintCounter counter(icon);
    for (uint8_t direction : {2, 4, 1, 3}) {
        SCOPED_TRACE(static_cast<int>(direction));
        const int paintsBefore = counter.paints;
        ASSERT_TRUE(a.sensor.SendDirection(direction));
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::lock_guard<std::mutex> lock(w.window->sensorListMutex);
                return icon->GetOrientaitonValue() == direction;
            },
            10000));
        EXPECT_TRUE(WaitUntil([&] { return counter.paints > paintsBefore; }, 2000)) << "the icon was not repainted";
    }
}

}  // namespace
