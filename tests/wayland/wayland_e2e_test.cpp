// A simulated sensor turns one output of a real Wayland compositor through
// the display backend of its family, and an independent reader (wayland-info
// through wl_transforms.py) sees exactly that output turn.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

#include "display/backend_choice.h"
#include "display/display_backend.h"
#include "ui/error_messages.h"
#include "e2e_util.h"
#include "wait_until.h"
#include "wayland_compositor.h"

namespace {

using kvtest::E2eWindow;
using kvtest::SensorPort;
using kvtest::WaylandCompositor;

constexpr uint64_t kIdA = 0x07060504030201;  // "12345670"
// Generous: sanitizer builds on two busy cores start tools slowly.
constexpr int kReadBackMs = 20000;

struct Family {
    const char* name;
    WaylandCompositor::Kind kind;
    DisplayFamily family;
    bool canSwitchOutputs;  // phoc reads its outputs only at start
};

void PrintTo(const Family& f, std::ostream* os) { *os << f.name; }

// One compositor per family for the whole binary; started on first use.
WaylandCompositor* Shared(WaylandCompositor::Kind kind, QString* why) {
    static std::map<WaylandCompositor::Kind, std::unique_ptr<WaylandCompositor>> running;
    static std::map<WaylandCompositor::Kind, QString> failed;
    if (failed.count(kind)) {
        *why = failed[kind];
        return nullptr;
    }
    if (!running[kind]) {
        running[kind] = WaylandCompositor::Start(kind, why);
        if (!running[kind])
            failed[kind] = *why;
    }
    return running[kind].get();
}

QStringList IconNames(const KVHomeWindow& w) {
    QStringList names;
    for (const CMyDisplayBmp* d : w.displayBmpList)
        names << d->GetDisplayUIDString();
    return names;
}

// Every output's transform as the reader sees it, "normal" expected except `turned`.
QMap<QString, QString> Expected(const WaylandCompositor& c, const QString& turned, const QString& transform) {
    QMap<QString, QString> expected;
    for (const QString& name : c.outputNames())
        expected.insert(name, name == turned ? transform : QString("normal"));
    return expected;
}

// The panel's messages about turning a monitor, joined; empty when none.
QString TurnFailures(const KVHomeWindow& w) {
    QStringList shown;
    for (int code : {kDisplayToolMissingCode, kDisplayToolFailedCode, kDisplayToolTimedOutCode, kDisplayCallFailedCode})
        if (!w.shownErrorMessage(code).isEmpty())
            shown << w.shownErrorMessage(code);
    return shown.join(" | ");
}

class WaylandFamilyTest : public testing::TestWithParam<Family> {
protected:
    void SetUp() override {
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "needs a writable /dev for the simulated sensors' /dev/ttyUSB… links (run as root)";
        QString why;
        compositor = Shared(GetParam().kind, &why);
        if (!compositor)
            GTEST_SKIP() << GetParam().name << " compositor unavailable: " << why.toStdString();
        UseBackendOf(*compositor);
        ResetOutputs();
    }
    void TearDown() override { SetCurrentDisplayBackend(nullptr); }

    static void UseBackendOf(const WaylandCompositor& c) {
        SetCurrentDisplayBackend(MakeDisplayBackend(GetParam().family, c.environment()));
    }

    // All outputs on and unturned, as the compositor started.
    void ResetOutputs() {
        auto backend = CurrentDisplayBackend();
        if (GetParam().canSwitchOutputs)
            for (const QString& name : compositor->outputNames())
                compositor->SetOutputEnabled(name, true);
        ASSERT_TRUE(kvtest::WaitUntil([&] { return compositor->ToolListsEveryOutput(); }, kReadBackMs));
        for (const QString& name : compositor->outputNames())
            ASSERT_TRUE(backend->rotate(name, DisplayRotation::Normal).ok) << name.toStdString();
        ASSERT_EVENTUALLY_EQ_WITHIN(compositor->Transforms(), Expected(*compositor, "", ""), kReadBackMs);
    }

    // A window whose monitors came from the compositor (listed off the GUI thread).
    std::unique_ptr<E2eWindow> Window(const std::function<void()>& beforeWindow = {}) {
        auto w = std::make_unique<E2eWindow>(QString("/nonexistent"), beforeWindow);
        // The window's timers are stopped: list again (as its poll would)
        // until the listing has all three.
        QElapsedTimer sinceRefresh;
        sinceRefresh.start();
        kvtest::WaitUntil([&] {
            if (sinceRefresh.elapsed() > 1000) {
                w->window->refreshDisplayItems();
                sinceRefresh.restart();
            }
            return w->window->displayBmpList.size() == 3;
        }, kReadBackMs);
        return w;
    }

    QString Second() const { return compositor->outputNames().at(1); }

    // Two agreeing reports; returns ms from the confirming report until the
    // reader sees `transform` on the second output.
    qint64 TurnAndMeasure(SensorPort& sensor, uint8_t direction, const QString& transform) {
        sensor.Report(direction);
        EXPECT_TRUE(sensor.SendDirection(direction));
        QElapsedTimer clock;
        clock.start();
        kvtest::WaitUntil([&] { return compositor->Transforms().value(Second()) == transform; }, kReadBackMs);
        const qint64 ms = clock.elapsed();
        EXPECT_EQ(compositor->Transforms(), Expected(*compositor, Second(), transform));
        QTest::qWait(400);  // the session's pause after the read
        return ms;
    }

    WaylandCompositor* compositor = nullptr;
};

// The compositor's own signs name its family straight away, without a
// session hint, and no tool runs to find out (a stuck kscreen-doctor used
// to hold the start, and start a bus of its own).
TEST_P(WaylandFamilyTest, ProbesNameTheFamilyWithoutRunningAnyTool) {
    QTemporaryDir traps;
    const QString ran = traps.filePath("ran");
    for (const char* tool : {"kscreen-doctor", "wlr-randr", "dbus-launch", "gdbus"}) {
        QFile script(traps.filePath(tool));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\necho " + QByteArray(tool) + " >> '" + ran.toUtf8() + "'\n"));
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment env = compositor->environment();
    env.remove("XDG_CURRENT_DESKTOP");
    env.insert("PATH", traps.path() + ":" + env.value("PATH"));
    EXPECT_EQ(ProbeWaylandFamilies(env), std::set<DisplayFamily>{GetParam().family});
    const FamilyChoice choice = ChooseDisplayFamily(env, std::nullopt);
    EXPECT_EQ(choice.family, GetParam().family) << choice.note.toStdString();
    EXPECT_TRUE(choice.recognised);
    EXPECT_FALSE(QFile::exists(ran));
}

TEST_P(WaylandFamilyTest, PanelListsTheCompositorsOutputs) {
    auto w = Window();
    EXPECT_EQ(IconNames(*w->window), compositor->outputNames());
    const QMap<QString, QString> sizes = compositor->Sizes();
    for (const CMyDisplayBmp* d : w->window->displayBmpList) {
        const CRect r = d->GetDisplayRect();
        EXPECT_EQ(QString("%1x%2").arg(r.right - r.left).arg(r.bottom - r.top), sizes.value(d->GetDisplayUIDString()))
            << d->GetDisplayUIDString().toStdString();
    }
}

TEST_P(WaylandFamilyTest, SensorOnTheSecondOutputTurnsExactlyItThroughAllFourRotations) {
    auto w = Window([this] { kvtest::SetIniValue("sensorMap_12345670", Second()); });
    SensorPort a(kIdA);
    CMySensorBmp* icon = w->Plug(a);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->GetLinkedDisplay(), nullptr);
    ASSERT_EQ(icon->GetLinkedDisplay()->GetDisplayUIDString(), Second());

    // Back-mounted, turn 0: direction 2 left, 1 inverted, 3 right, 4 normal.
    const std::vector<std::pair<uint8_t, const char*>> turns = {{2, "90"}, {1, "180"}, {3, "270"}, {4, "normal"}};
    for (const auto& [direction, transform] : turns) {
        SCOPED_TRACE(transform);
        const qint64 ms = TurnAndMeasure(a, direction, transform);
        std::printf("[ wayland ] %s: report to read-back of %s: %lld ms\n", GetParam().name, transform,
                    static_cast<long long>(ms));
    }
    EXPECT_EQ(TurnFailures(*w->window), QString());
}

TEST_P(WaylandFamilyTest, MountingTableAppliesOnTop) {
    auto w = Window([this] {
        kvtest::SetIniValue("sensorMap_12345670", Second());
        kvtest::SetIniValue("12345670_pasteOnSideType", 1);  // front
        kvtest::SetIniValue("12345670_pasteOrientationType", 3);
    });
    SensorPort a(kIdA);
    ASSERT_NE(w->Plug(a), nullptr);
    // Front, turn 3: direction 4 is "left", direction 1 "right".
    TurnAndMeasure(a, 4, "90");
    TurnAndMeasure(a, 1, "270");
}

TEST_P(WaylandFamilyTest, OutputSwitchedOffAndOnReachesThePanel) {
    if (!GetParam().canSwitchOutputs)
        GTEST_SKIP() << GetParam().name << " reads its outputs only at start";
    auto w = Window();
    ASSERT_EQ(w->window->displayBmpList.size(), 3);
    const QString third = compositor->outputNames().at(2);
    // GNOME says so on the bus; elsewhere the poll (run here by hand, the
    // window's timers are stopped) finds it.
    const bool notified = GetParam().family == DisplayFamily::Gnome;
    QElapsedTimer sinceRefresh;
    sinceRefresh.start();
    auto refresh = [&] {
        if (!notified && sinceRefresh.elapsed() > 300) {
            w->window->refreshDisplayItems();
            sinceRefresh.restart();
        }
    };
    ASSERT_TRUE(compositor->SetOutputEnabled(third, false));
    kvtest::WaitUntil([&] { refresh(); return w->window->displayBmpList.size() == 2; }, kReadBackMs);
    EXPECT_EQ(IconNames(*w->window), compositor->outputNames().mid(0, 2));
    ASSERT_TRUE(compositor->SetOutputEnabled(third, true));
    kvtest::WaitUntil([&] { refresh(); return w->window->displayBmpList.size() == 3; }, kReadBackMs);
    EXPECT_EQ(IconNames(*w->window), compositor->outputNames());
}

TEST_P(WaylandFamilyTest, MissingToolOrVanishedCompositorIsReportedWithoutHanging) {
    // A compositor of its own, to be ended.
    QString why;
    std::unique_ptr<WaylandCompositor> own = WaylandCompositor::Start(GetParam().kind, &why);
    ASSERT_TRUE(own) << why.toStdString();
    UseBackendOf(*own);
    auto w = Window([this] { kvtest::SetIniValue("sensorMap_12345670", Second()); });
    SensorPort a(kIdA);
    ASSERT_NE(w->Plug(a), nullptr);

    if (GetParam().family != DisplayFamily::Gnome) {
        QTemporaryDir empty;
        kvtest::ScopedEnv noTool("PATH", empty.path().toUtf8());
        a.Turn(2);
        ASSERT_EVENTUALLY_EQ_WITHIN(TurnFailures(*w->window),
                                    ToolMissingText(GetParam().family),
                                    kReadBackMs);
        QTest::qWait(1000);  // a failed start settles slowly under sanitizers; PATH comes back after it
    }

    own->Kill();
    a.Turn(3);
    const int expected = GetParam().family == DisplayFamily::Gnome ? kDisplayCallFailedCode : kDisplayToolFailedCode;
    ASSERT_TRUE(kvtest::WaitUntil([&] { return !w->window->shownErrorMessage(expected).isEmpty(); }, kReadBackMs))
        << TurnFailures(*w->window).toStdString();
    const QString turnFailure = TurnFailures(*w->window);
    EXPECT_EQ(turnFailure, w->window->shownErrorMessage(expected)) << "the missing-tool message went";
    std::printf("[ wayland ] %s, compositor gone: %s\n", GetParam().name, qPrintable(turnFailure));

    QElapsedTimer clock;
    clock.start();
    w->window->refreshDisplayItems();
    EXPECT_LT(clock.elapsed(), 1000) << "listing ran on the GUI thread";
    ASSERT_TRUE(kvtest::WaitUntil([&] { return !w->window->shownErrorMessage(kDisplayListFailedCode).isEmpty(); },
                                  kReadBackMs));
    EXPECT_EQ(w->window->displayBmpList.size(), 3) << "a failed listing keeps the icons";
}

INSTANTIATE_TEST_SUITE_P(
    Compositors, WaylandFamilyTest,
    testing::Values(Family{"wlroots", WaylandCompositor::Kind::Phoc, DisplayFamily::Wlroots, false},
                    Family{"kde", WaylandCompositor::Kind::KWin, DisplayFamily::Kde, true},
                    Family{"gnome", WaylandCompositor::Kind::Mutter, DisplayFamily::Gnome, true}),
    [](const testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

}  // namespace
