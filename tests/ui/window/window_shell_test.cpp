/*
 * Tests the home window shell. It checks the fixed, centred 480x292 panel with its three buttons
 * and two labels, and that `gDisableAllSensor` is loaded from the settings file at construction.
 * It also checks the order of teardown: serial sessions close first, then sensor icons are
 * destroyed, then display icons. The teardown test uses a pseudo-terminal: the window's
 * `CommClass` session is the only holder of the slave side, so a hang-up seen on the master shows
 * that the session has closed.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <poll.h>
#include <pty.h>
#include <unistd.h>
#include <vector>

#include "app/app_entry.h"
#include "serial/commclass.h"
#include "window_fixture.h"

namespace {

TEST_F(HomeWindowTest, StartsAsTheFixedCentredPanelWithoutIcons)
{
    KVHomeWindow& w = Window();
    ApplyHomeWindowStyle(&w);
    w.show();

    // The minimum size equals the maximum size, so the window cannot be resized. The flag value is
    // compared as a whole number.
    EXPECT_EQ(w.size(), QSize(480, 292));
    EXPECT_EQ(w.minimumSize(), w.maximumSize()) << "the panel is not resizable";
    EXPECT_EQ(static_cast<int>(w.windowFlags()), 0xE801);
    EXPECT_TRUE(w.testAttribute(Qt::WA_TranslucentBackground));

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Integer division gives the centred position on the primary screen.
    EXPECT_EQ(w.pos(), QPoint((screen.width() - 480) / 2, (screen.height() - 292) / 2));

    struct ButtonCase {
        const char* name;
        QPushButton* button;
        int x;
    };
    // The x positions are 480 - 36, 480 - 72 and 480 - 108. Each button is 26x24 at y 10.
    for (const ButtonCase& c : {ButtonCase{"close", w.closeButton, 444}, ButtonCase{"min", w.minButton, 408},
                                ButtonCase{"menu", w.menuButton, 372}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->geometry(), QRect(c.x, 10, 26, 24));
        EXPECT_EQ(c.button->parentWidget(), &w);
        EXPECT_TRUE(c.button->isVisible());
    }

    EXPECT_EQ(w.hintLabel->geometry(), QRect(50, 262, 380, 20));
    EXPECT_EQ(w.hintLabel->text(), QStringLiteral("拖动Zelmo图标到显示器图标上以调整对应关系"));
    EXPECT_EQ(w.noSensorLabel->geometry(), QRect(5, 82, 380, 20));
    EXPECT_EQ(w.noSensorLabel->text(), QStringLiteral("尚未发现Zelmo传感器"));
    EXPECT_EQ(w.noSensorLabel->font().pointSize(), 8);
    EXPECT_TRUE(w.noSensorLabel->isVisible());

    // A new window holds no sensor or display icons until something adds them.
    EXPECT_TRUE(w.sensorBmpList.isEmpty());
    EXPECT_TRUE(w.displayBmpList.isEmpty());
    EXPECT_TRUE(w.findChildren<CMyDisplayBmp*>().isEmpty());
    EXPECT_EQ(QCoreApplication::applicationVersion(), QStringLiteral("1.0.0.0"));
}

// `ini` holds raw settings-file bytes. `expected` is the value that `gDisableAllSensor` must hold
// after the window is constructed.
struct DisableAllCase {
    const char* name;
    QByteArray ini;  // empty: no settings file
    bool expected;
};

class DisableAllSensorAtStart : public HomeWindowTest, public testing::WithParamInterface<DisableAllCase> {};

TEST_P(DisableAllSensorAtStart, TakesTheStoredSetting)
{
    const DisableAllCase& c = GetParam();
    if (!c.ini.isEmpty())
        WriteSettings(c.ini);
    // The flag is preset to the opposite of the expected value, so a constructor that skips
    // reading the setting cannot pass by chance.
    gDisableAllSensor = !c.expected;  // a stale value must be overwritten
    Window();
    EXPECT_EQ(gDisableAllSensor.load(), c.expected);
}

// The last argument names each instance from `name`, so the failing case shows as absent, on or
// off.
INSTANTIATE_TEST_SUITE_P(Cases, DisableAllSensorAtStart,
                         testing::Values(DisableAllCase{"absent", QByteArray(), false},
                                         DisableAllCase{"on", "[General]\ndisableAllSensor=true\n", true},
                                         DisableAllCase{"off", "[General]\ndisableAllSensor=false\n", false}),
                         [](const testing::TestParamInfo<DisableAllCase>& info) { return info.param.name; });

// Whether the far end of a pty has been closed, seen from the master.
bool PeerClosed(int master)
{
    // A zero timeout makes `poll` return at once. The function reports true only when the single
    // descriptor is ready and `POLLHUP` is set.
    pollfd p{master, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
}

TEST_F(HomeWindowTest, DestructionClosesSessionsThenSensorIconsThenDisplayIcons)
{
    int master = -1;
    int slave = -1;
    // The session opens the slave by its path. The test then closes its own slave descriptor, so
    // the session is the last holder.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string slavePath = ptsname(master);

    KVHomeWindow& w = Window();
    auto* session = new CommClass(&w);
    // `Open` returns 1 on success in this test.
    ASSERT_EQ(session->Open(slavePath, 9600), 1);
    close(slave);
    w.commPortMap.insert(QString::fromStdString(slavePath), session);
    ASSERT_FALSE(PeerClosed(master));

    CMyDisplayBmp* display = AddDisplay(QStringLiteral("screen"));
    CMySensorBmp* sensor = AddSensor(0x0102030405);
    Link(sensor, display);

    std::vector<std::string> events;
    // Each destroyed-signal handler records the moment of its call. For the sensor it also records
    // whether the session had already hung up.
    QObject::connect(sensor, &QObject::destroyed, [&] {
        events.push_back(PeerClosed(master) ? "sensor after session closed" : "sensor before session closed");
    });
    QObject::connect(display, &QObject::destroyed, [&] { events.push_back("display"); });

    // Resetting the fixture's window destroys it. `pgHomeWindow` is then cleared so that no stale
    // global pointer remains. `events` is still in scope while the handlers run.
    window.reset();
    pgHomeWindow = nullptr;

    EXPECT_EQ(events, (std::vector<std::string>{"sensor after session closed", "display"}));
    close(master);
}

}  // namespace
