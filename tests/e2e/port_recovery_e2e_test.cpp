// A sensor port that failed comes back without a replug: a device that was
// silent at first, a fast replug within one scan, a watched --port path that
// appears and goes, and a sensor icon whose port goes while its menu runs.
// Real session threads on pseudo-terminals, a recording xrandr, real X.
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "e2e_util.h"
#include "serial/commclass.h"
#include "ui/error_messages.h"
#include "ui/kvsensorconfigdlg.h"
#include "wait_until.h"

namespace {

using kvtest::E2eWindow;
using kvtest::RecordingXrandr;
using kvtest::WaitUntil;
using kvtest::XrandrArgs;

constexpr uint64_t kId = 0x07060504030201;  // "12345670"

// A simulated sensor reached through a path of the test's choosing, as a
// user names it with --port: plugging links the path to the sensor's pty.
class WatchedSensor {
public:
    WatchedSensor() : path(dir.filePath("zelmo")), sensor(NewSensor()) {}

    bool Plug() { return QFile::link(QString::fromStdString(sensor->SlavePath()), path); }
    bool Unlink() { return QFile::remove(path); }
    // Pulled out and put back within one scan: a new device behind the same name.
    bool Replug() {
        sensor->Unplug();
        sensor = NewSensor();
        return Unlink() && Plug();
    }
    // Two agreeing reports, paced for the receive thread (one packet per 300 ms).
    void Turn(uint8_t direction) {
        for (int i = 0; i < 2; ++i) {
            int16_t x = 0, y = 0, z = 0;
            ASSERT_TRUE(DirectionToTriple(direction, &x, &y, &z));
            ASSERT_TRUE(sensor->SendOrientation(x, y, z));
            QTest::qWait(400);
        }
    }

    QTemporaryDir dir;
    const QString path;
    std::unique_ptr<SimulatedSensor> sensor;

private:
    static std::unique_ptr<SimulatedSensor> NewSensor() {
        SensorIdentity identity;
        identity.deviceId = kId;
        return std::make_unique<SimulatedSensor>(identity);
    }
};

class PortRecovery : public testing::Test {
protected:
    void SetUp() override {
        w = std::make_unique<E2eWindow>(xrandr.Dir());
        ASSERT_FALSE(w->window->displayBmpList.isEmpty());
        output = w->window->displayBmpList.first()->GetDisplayUIDString();
        w->window->setWatchedPorts({port.path});
    }
    void TearDown() override { w.reset(); }

    bool HasIcon() const { return !w->window->sensorBmpList.isEmpty(); }
    // A turn of the sensor reaches xrandr on its paired monitor.
    void ExpectTurnReachesXrandr(uint8_t direction, const char* word) {
        const int before = xrandr.Runs().size();
        port.Turn(direction);
        EXPECT_TRUE(WaitUntil([&] { return xrandr.Runs().size() > before; }, 5000));
        EXPECT_EQ(xrandr.Runs().value(before), XrandrArgs(output, word));
    }

    RecordingXrandr xrandr;
    WatchedSensor port;
    std::unique_ptr<E2eWindow> w;
    QString output;
};

TEST_F(PortRecovery, WatchedPathIsOpenedWhenItAppearsAndUnpluggedWhenItGoes) {
    w->window->comPortCheck();
    EXPECT_TRUE(w->window->commPortMap.isEmpty()) << "the path does not exist yet";

    ASSERT_TRUE(port.Plug());
    w->window->comPortCheck();
    ASSERT_TRUE(WaitUntil([&] { return HasIcon(); }));
    ExpectTurnReachesXrandr(2, "left");

    ASSERT_TRUE(port.Unlink());
    w->window->comPortCheck();
    EXPECT_TRUE(w->window->commPortMap.isEmpty());
    EXPECT_FALSE(HasIcon());
}

TEST_F(PortRecovery, FastReplugIsRegisteredAgainWithoutAnotherUnplug) {
    ASSERT_TRUE(port.Plug());
    w->window->comPortCheck();
    ASSERT_TRUE(WaitUntil([&] { return HasIcon(); }));
    CommClass* first = w->window->commPortMap.value(port.path);
    ASSERT_NE(first, nullptr);

    ASSERT_TRUE(port.Replug());
    // The old session's read fails at once; the name never went missing.
    ASSERT_TRUE(WaitUntil([&] { return !first->IsReceiving(); }));
    w->window->comPortCheck();
    ASSERT_TRUE(port.sensor->WaitForReplies(1, std::chrono::seconds(5))) << "the new device was not asked";
    ASSERT_TRUE(WaitUntil([&] { return HasIcon(); }));
    ExpectTurnReachesXrandr(3, "right");
}

// The sensor answers only 23 s after it appeared, after the first session
// gave up (20 s); it is asked again after the pause and then registers.
TEST_F(PortRecovery, DeviceSilentAtFirstIsAskedAgainAndRegisters) {
    port.sensor->SetAnswering(false);
    ASSERT_TRUE(port.Plug());
    w->window->comPortCheckTimer->start();
    QTest::qWait(23000);
    EXPECT_FALSE(HasIcon());
    const int askedWhileSilent = port.sensor->RequestsSeen();
    EXPECT_GE(askedWhileSilent, 4);
    port.sensor->SetAnswering(true);

    // Give-up at about 25 s, next scan, 10 s pause, next scan: well within 30 s more.
    // Meanwhile the panel says the port's device does not answer; once the
    // sensor registered, it says so no more.
    EXPECT_TRUE(WaitUntil([&] { return !w->window->shownErrorMessage(kNoSensorAnswersCode).isEmpty(); }, 30000));
    EXPECT_TRUE(WaitUntil([&] { return HasIcon(); }, 30000)) << "never asked again";
    EXPECT_GT(port.sensor->RequestsSeen(), askedWhileSilent);
    EXPECT_TRUE(WaitUntil([&] { return w->window->shownErrorMessage(kNoSensorAnswersCode).isEmpty(); }));
    w->window->comPortCheckTimer->stop();
    ExpectTurnReachesXrandr(2, "left");
}

// The scan takes an icon out of the panel while the icon's own context menu
// or configuration dialog runs (each a nested event loop): the icon lives on
// until that has returned, then goes.
struct BusyCase {
    const char* name;
    std::function<void(CMySensorBmp*)> open;
    std::function<QWidget*()> find;  // the open menu or dialog, if shown
};

class IconBusy : public PortRecovery, public testing::WithParamInterface<BusyCase> {};

TEST_P(IconBusy, IconWhosePortGoesMeanwhileIsDeletedAfterwards) {
    ASSERT_TRUE(port.Plug());
    w->window->comPortCheck();
    ASSERT_TRUE(WaitUntil([&] { return HasIcon(); }));
    QPointer<CMySensorBmp> icon = w->window->sensorBmpList.first();

    bool aliveMeanwhile = false;
    bool seen = false;
    int ticksOpen = 0;
    QTimer::singleShot(0, [&] { GetParam().open(icon.data()); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* open = GetParam().find();
        if (!open)
            return;
        if (!seen) {
            seen = true;
            ASSERT_TRUE(port.Unlink());
            w->window->comPortCheck();
        } else if (++ticksOpen == 5) {  // its own loop has run meanwhile
            aliveMeanwhile = !icon.isNull();
            QTest::keyClick(open, Qt::Key_Escape);
        }
    });
    poll.start(20);
    ASSERT_TRUE(WaitUntil([&] { return seen && !GetParam().find(); }));
    poll.stop();
    EXPECT_TRUE(aliveMeanwhile);
    EXPECT_FALSE(HasIcon());
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return icon.isNull();
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IconBusy,
    testing::Values(BusyCase{"ContextMenu", [](CMySensorBmp* icon) { QTest::mouseRelease(icon, Qt::RightButton); },
                             [] { return QApplication::activePopupWidget(); }},
                    BusyCase{"ConfigurationDialog", [](CMySensorBmp* icon) { icon->ShowConfigDlg(); },
                             []() -> QWidget* {
                                 for (QWidget* w : QApplication::topLevelWidgets())
                                     if (qobject_cast<KVSensorConfigDlg*>(w) && w->isVisible())
                                         return w;
                                 return nullptr;
                             }}),
    [](const testing::TestParamInfo<BusyCase>& info) { return info.param.name; });

}  // namespace
