// Three monitors in a row on the Xorg dummy: a turn is one xrandr call that
// moves the others edge to edge, turns run one at a time, a pairing follows
// its monitor to another connector, and the "which screen is this?" label
// shows on the right physical monitor.
#include <QCursor>
#include <QDateTime>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstdio>
#include <gtest/gtest.h>

#include <memory>

#include "display/monitor_pairing.h"
#include "e2e_util.h"
#include "test_env.h"
#include "tests/support/edid_blob.h"
#include "ui/screen_label.h"
#include "wait_until.h"
#include "xrandr_tool.h"

// Last: Xlib defines macros that clash with Qt names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

using kvtest::E2eWindow;
using kvtest::RecordingXrandr;
using kvtest::SensorPort;

constexpr uint64_t kIdA = 0x07060504030201;  // "12345670"
constexpr uint64_t kIdB = 0x02030405060708;  // "87654320"

const kvtest::EdidMonitor kLg{"GSM", 23305, 16843009, "LG ULTRAFINE", "912NTAB1R234"};
const kvtest::EdidMonitor kDell{"DEL", 0xA0C4, 0x4C313032, "DELL U2415", "7MT0186F0XSL"};

// The active monitors as the real xrandr lists them: name -> rectangle.
QMap<QString, QRect> ServerLayout(const QString& display) {
    QString text;
    QMap<QString, QRect> layout;
    if (kvtest::RunXrandr(display, {"--listmonitors"}, &text) != 0)
        return layout;
    static const QRegularExpression line(R"((\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+)\s+(\S+)\s*$)",
                                         QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        layout.insert(m.captured(5),
                      QRect(m.captured(3).toInt(), m.captured(4).toInt(), m.captured(1).toInt(), m.captured(2).toInt()));
    }
    return layout;
}

// Sets (or with an empty blob removes) the EDID property of a dummy output,
// as a real driver does for the monitor on it.
bool SetEdid(const QString& displayName, const QString& output, const QByteArray& blob) {
    Display* display = XOpenDisplay(displayName.toLatin1().constData());
    if (!display)
        return false;
    bool done = false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    const Atom edid = XInternAtom(display, RR_PROPERTY_RANDR_EDID, False);
    for (int i = 0; resources && i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (info && output == QString::fromLatin1(info->name)) {
            if (blob.isEmpty())
                XRRDeleteOutputProperty(display, resources->outputs[i], edid);
            else
                XRRChangeOutputProperty(display, resources->outputs[i], edid, XA_INTEGER, 8, PropModeReplace,
                                        reinterpret_cast<const unsigned char*>(blob.constData()), blob.size());
            done = true;
        }
        XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(resources);
    XSync(display, False);
    XCloseDisplay(display);
    return done;
}

QString Pos(int x, int y) { return QString("%1x%2").arg(x).arg(y); }

class LayoutE2eTest : public testing::Test {
protected:
    void SetUp() override {
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "needs a writable /dev to make /dev/ttyUSB… links to the simulated sensors (run as root)";
        KVTEST_REQUIRE_XORG();
        ASSERT_TRUE(kvtest::EnableDummyOutput(Display(), 1, 0));
        ASSERT_TRUE(kvtest::EnableDummyOutput(Display(), 2, 1));
        kvtest::WaitUntil([] { return ServerLayout(Display()).size() == 3; }, 5000);
        layout = ServerLayout(Display());
        ASSERT_EQ(layout.size(), 3);
        gDisableAllSensor = false;
    }
    void TearDown() override {
        if (!kvtest::HaveXorg())
            return;
        for (const char* output : {"DUMMY0", "DUMMY1", "DUMMY2"})
            SetEdid(Display(), output, QByteArray());
        kvtest::DisableOutput(Display(), "DUMMY2");
        kvtest::DisableOutput(Display(), "DUMMY1");
    }
    static QString Display() { return kvtest::CurrentXServer()->display(); }

    QMap<QString, QRect> layout;  // the server's, before any turn
};

TEST_F(LayoutE2eTest, ATurnIsOneXrandrCallThatMovesTheOthersEdgeToEdge) {
    const QRect d0 = layout["DUMMY0"], d1 = layout["DUMMY1"], d2 = layout["DUMMY2"];
    ASSERT_EQ(d1.x(), d0.x() + d0.width());
    ASSERT_EQ(d2.x(), d1.x() + d1.width());
    const struct {
        const char* output;
        QString call;
    } cases[] = {
        // The leftmost turns: both others close up behind its new width.
        {"DUMMY0", "[--output][DUMMY0][--rotate][left][--output][DUMMY1][--pos][" + Pos(d0.height(), 0) +
                       "][--output][DUMMY2][--pos][" + Pos(d0.height() + d1.width(), 0) + "]"},
        // The middle one: only the right one moves.
        {"DUMMY1", "[--output][DUMMY1][--rotate][left][--output][DUMMY2][--pos][" +
                       Pos(d1.x() + d1.height(), 0) + "]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        RecordingXrandr xrandr;
        E2eWindow w(xrandr.Dir(), [&] { kvtest::SetIniValue("sensorMap_12345670", c.output); });
        ASSERT_EQ(w.window->displayBmpList.size(), 3);
        SensorPort a(kIdA);
        ASSERT_NE(w.Plug(a), nullptr);
        a.Report(2);
        ASSERT_TRUE(a.SendDirection(2));
        const double confirmedAt = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 1);
        EXPECT_EQ(xrandr.Runs().first(), c.call);
        // The road to the one call, listing and layout included (bench/README).
        std::printf("[ e2e ] X11, %s of 3 turns: report to the xrandr call: %.0f ms\n", c.output,
                    (xrandr.TimedRuns().at(0).startedAt - confirmedAt) * 1000.0);
    }
}

TEST_F(LayoutE2eTest, TwoSensorsSettlingTogetherTurnOneAfterTheOther) {
    kvtest::RecordingXrandrOptions options;
    options.runSeconds = 0.8;
    RecordingXrandr xrandr(options);
    E2eWindow w(xrandr.Dir());
    SensorPort a(kIdA), b(kIdB);
    ASSERT_NE(w.Plug(a), nullptr);
    ASSERT_NE(w.Plug(b), nullptr);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(a.SendDirection(2));
        ASSERT_TRUE(b.SendDirection(3));
        QTest::qWait(400);
    }
    ASSERT_EVENTUALLY_EQ_WITHIN(xrandr.Ends().size(), size_t(2), 10000);
    const auto runs = xrandr.TimedRuns();
    const auto ends = xrandr.Ends();
    ASSERT_EQ(runs.size(), size_t(2));
    EXPECT_GE(runs[1].startedAt, ends[0]) << "the second turn started before the first had finished";
}

TEST_F(LayoutE2eTest, ATurnWhoseToolHangsHoldsTheNextOnlyAWhile) {
    kvtest::RecordingXrandrOptions options;
    options.hangOutput = "DUMMY0";
    options.hangSeconds = 20;
    RecordingXrandr xrandr(options);
    E2eWindow w(xrandr.Dir(), [] {
        kvtest::SetIniValue("sensorMap_12345670", "DUMMY0");
        kvtest::SetIniValue("sensorMap_87654320", "DUMMY2");
    });
    SensorPort a(kIdA), b(kIdB);
    ASSERT_NE(w.Plug(a), nullptr);
    ASSERT_NE(w.Plug(b), nullptr);
    a.Turn(2);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 1);  // started, and now hanging
    b.Turn(3);
    ASSERT_EVENTUALLY_EQ_WITHIN(xrandr.Runs().size(), 2, 10000);
    EXPECT_EQ(xrandr.Runs().last(), kvtest::XrandrArgs("DUMMY2", "right"));
}

TEST_F(LayoutE2eTest, APairingFollowsItsMonitorToAnotherConnector) {
    ASSERT_TRUE(SetEdid(Display(), "DUMMY0", kvtest::EdidBlock(kLg)));
    ASSERT_TRUE(SetEdid(Display(), "DUMMY2", kvtest::EdidBlock(kDell)));
    RecordingXrandr xrandr;
    // A was paired with the Dell when it sat on DP-9, a connector this
    // desk does not have; B has no pairing yet.
    E2eWindow w(xrandr.Dir(), [] {
        kvtest::SetIniValue("sensorMap_12345670", "DP-9|DEL|DELL U2415|7MT0186F0XSL");
    });
    SensorPort a(kIdA), b(kIdB);
    CMySensorBmp* iconA = w.Plug(a);
    CMySensorBmp* iconB = w.Plug(b);
    ASSERT_TRUE(iconA && iconB);
    ASSERT_NE(iconA->GetLinkedDisplay(), nullptr);
    EXPECT_EQ(iconA->GetLinkedDisplay()->GetDisplayUIDString(), "DUMMY2");
    // B takes the first free monitor, stored with its identity.
    ASSERT_NE(iconB->GetLinkedDisplay(), nullptr);
    EXPECT_EQ(iconB->GetLinkedDisplay()->GetDisplayUIDString(), "DUMMY0");
    EXPECT_EQ(QSettings(SettingsFilePath(), QSettings::IniFormat).value("sensorMap_87654320").toString(),
              "DUMMY0|GSM|LG ULTRAFINE|912NTAB1R234");
    // The stored pairing itself is left as it was.
    EXPECT_EQ(QSettings(SettingsFilePath(), QSettings::IniFormat).value("sensorMap_12345670").toString(),
              "DP-9|DEL|DELL U2415|7MT0186F0XSL");
    a.Turn(2);
    ASSERT_EVENTUALLY_EQ(xrandr.Runs().size(), 1);
    EXPECT_TRUE(xrandr.Runs().first().startsWith("[--output][DUMMY2][--rotate][left]")) << xrandr.Runs().first().toStdString();
}

// Pixels of the label's colour inside each monitor of a screenshot of the
// whole desk, taken by ImageMagick's import (what a user would see); the
// panel itself (`panel`) is left out, as its pictures hold such blues too.
QMap<QString, int> LabelPixels(const QString& display, const QMap<QString, QRect>& layout, const QRect& panel,
                               const QString& file) {
    QProcess import;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    import.setProcessEnvironment(env);
    import.start("import", {"-window", "root", file});
    QMap<QString, int> counts;
    if (!import.waitForFinished(20000) || import.exitCode() != 0)
        return counts;
    const QImage shot(file);
    const QRgb label = qRgb(20, 52, 100);
    for (auto it = layout.begin(); it != layout.end(); ++it) {
        int n = 0;
        for (int y = it->top(); y <= it->bottom() && y < shot.height(); y += 2)
            for (int x = it->left(); x <= it->right() && x < shot.width(); x += 2)
                n += !panel.contains(x, y) && (shot.pixel(x, y) & 0xFFFFFF) == (label & 0xFFFFFF);
        counts.insert(it.key(), n);
    }
    return counts;
}

bool XdotoolAt(const QString& display, const QStringList& args) {
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    xdotool.setProcessEnvironment(env);
    xdotool.start("xdotool", args);
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

QString Point(const QPoint& p) { return QString("%1 %2").arg(p.x()).arg(p.y()); }

TEST_F(LayoutE2eTest, TheLabelShowsOnTheMonitorOfTheIconUnderThePointerOnly) {
    if (QStandardPaths::findExecutable("import").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "needs ImageMagick's import and xdotool";
    RecordingXrandr xrandr;
    E2eWindow w(xrandr.Dir());
    SensorPort a(kIdA);
    CMySensorBmp* icon = w.Plug(a);
    ASSERT_NE(icon, nullptr);
    w.window->hideScreenLabel();  // the new sensor's own label
    w.window->move(layout["DUMMY0"].topLeft());  // the panel on the first monitor
    w.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    ASSERT_EQ(w.window->displayBmpList.size(), 3);
    QTemporaryDir shots;
    shots.setAutoRemove(qEnvironmentVariableIsEmpty("KVZELMO_KEEP_SHOTS"));
    auto iconCentre = [&](int i) {
        const CMyDisplayBmp* d = w.window->displayBmpList[i];
        return d->mapToGlobal(QPoint(d->width() / 2, d->height() - 12));
    };
    // Screenshots until the label shows on `monitor` alone (the X server
    // moves and draws it a moment after the pointer gets there).
    auto expectLabelOnlyOn = [&](const QString& monitor, const char* shot) {
        QMap<QString, int> pixels;
        auto onlyThere = [&] {
            pixels = LabelPixels(Display(), layout, w.window->frameGeometry(), shots.filePath(shot));
            for (auto it = pixels.begin(); it != pixels.end(); ++it)
                if ((it.key() == monitor) != (it.value() > 2000) || (it.key() != monitor && it.value() > 0))
                    return false;
            return pixels.size() == 3;
        };
        kvtest::WaitUntil(onlyThere, 10000);
        ASSERT_EQ(pixels.size(), 3);
        for (auto it = pixels.begin(); it != pixels.end(); ++it) {
            if (it.key() == monitor)
                EXPECT_GT(it.value(), 2000) << it.key().toStdString() << " shows no label";
            else
                EXPECT_EQ(it.value(), 0) << it.key().toStdString() << " shows a label too";
        }
    };

    // A root window without a background keeps what earlier windows drew
    // (the 3-second labels of earlier tests among them): paint it black.
    QProcess xsetroot;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", Display());
    xsetroot.setProcessEnvironment(env);
    xsetroot.start("xsetroot", {"-solid", "black"});
    ASSERT_TRUE(xsetroot.waitForFinished(10000));

    // The pointer starts off the panel.
    ASSERT_TRUE(XdotoolAt(Display(), QString("mousemove %1").arg(Point(layout["DUMMY2"].bottomRight())).split(' ')));
    // Resting on the third monitor's icon.
    ASSERT_TRUE(XdotoolAt(Display(), QString("mousemove %1").arg(Point(iconCentre(2))).split(' ')));
    expectLabelOnlyOn("DUMMY2", "hover.png");
    ASSERT_EQ(w.window->screenLabel->Monitor(), layout["DUMMY2"]);
    EXPECT_FALSE(w.window->screenLabel->isActiveWindow());

    // Gone when the pointer leaves.
    ASSERT_TRUE(XdotoolAt(Display(), QString("mousemove %1").arg(Point(w.window->mapToGlobal(QPoint(5, 5)))).split(' ')));
    ASSERT_TRUE(kvtest::WaitUntil([&] { return !w.window->screenLabel->isVisible(); }, 5000));

    // Dragging the sensor from the first monitor's icon over the second's.
    const QPoint from = icon->mapToGlobal(QPoint(icon->width() / 2, icon->height() / 2));
    ASSERT_TRUE(XdotoolAt(Display(), QString("mousemove %1 mousedown 1").arg(Point(from)).split(' ')));
    QTest::qWait(100);
    ASSERT_TRUE(XdotoolAt(Display(), QString("mousemove %1").arg(Point(iconCentre(1) + QPoint(0, -30))).split(' ')));
    QTest::qWait(100);
    ASSERT_TRUE(XdotoolAt(Display(), QString("mousemove %1").arg(Point(iconCentre(1))).split(' ')));
    expectLabelOnlyOn("DUMMY1", "drag.png");
    ASSERT_TRUE(XdotoolAt(Display(), {"mouseup", "1"}));
    ASSERT_TRUE(kvtest::WaitUntil([&] { return icon->GetLinkedDisplay() == w.window->displayBmpList[1]; }, 5000));
}

}  // namespace
