// Walks every window, menu and dialog of the program in each language the
// program speaks, fails on a text left untranslated or wider than its widget,
// and keeps a screenshot of each (KVZELMO_I18N_SHOTS, default
// <build>/test-output/i18n) for a person to look at.
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "app/app_entry.h"
#include "input/ui_language.h"
#include "temp_work_dir.h"
#include "text_check.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/cutil.h"
#include "ui/display_context_menu.h"
#include "ui/error_messages.h"
#include "ui/kvhomewindow.h"
#include "ui/kvsensorconfigdlg.h"
#include "ui/kvsettingdlg.h"
#include "ui/kvtouchdevicedlg.h"

namespace {

using kvtest::ExpectedScript;

// The program as the user meets it: the panel with a monitor and a sensor.
struct Program {
    KVHomeWindow* window = nullptr;
    CMySensorBmp* sensor = nullptr;
};

// One window, menu or dialog: how the user opens it, how to find it once it
// is open, and any texts it shows outside its widgets (a tool tip).
struct Surface {
    const char* name;  // also the screenshot's file name
    std::function<void(Program&)> open;  // may run a nested event loop (exec)
    std::function<QWidget*(Program&)> find;
    std::function<QStringList(Program&)> extraTexts = nullptr;
    std::function<void(Program&)> after = nullptr;  // puts things back
};

// Every message the panel can show, its blanks filled as a real cause would.
void ShowEveryPanelMessage(Program& p)
{
    for (int code = 0; code < 100; ++code) {
        const QString text = ErrorMessageText(code);
        if (!text.isEmpty())
            p.window->addErrorMsg(code, text.arg(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("1"), QStringLiteral("Permission denied")));
    }
}

QWidget* ActivePopup(Program&)
{
    return QApplication::activePopupWidget();
}

template <typename T>
QWidget* VisibleTopLevel(Program&)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<T*>(w) && w->isVisible())
            return w;
    return nullptr;
}

// Every window, menu and dialog of the program. A new one goes here.
const std::vector<Surface>& Surfaces()
{
    static const std::vector<Surface> surfaces = {
        {"home-window", [](Program&) {}, [](Program& p) -> QWidget* { return p.window; },
         [](Program& p) { return QStringList{p.window->trayIcon->toolTip()}; }},
        {"panel-messages", ShowEveryPanelMessage, [](Program& p) -> QWidget* { return p.window; },
         [](Program& p) { return p.window->noSensorLabel->toolTip().split(QLatin1Char('\n')) << p.window->trayIcon->toolTip(); },
         [](Program& p) { p.window->clearErrorMsg(); }},
        {"application-menu", [](Program& p) { QTest::mouseClick(p.window->menuButton, Qt::LeftButton); },
         ActivePopup},
        {"tray-menu", [](Program& p) { p.window->trayMenu->popup(p.window->mapToGlobal(QPoint(60, 60))); },
         [](Program& p) -> QWidget* { return p.window->trayMenu; }},
        {"sensor-menu",
         [](Program& p) {
             const QPoint centre = p.sensor->rect().center();
             QTest::mouseRelease(p.sensor, Qt::RightButton, {}, centre);  // runs the menu modally
         },
         ActivePopup},
        {"monitor-menu",
         [](Program& p) {
             CMyDisplayBmp* display = p.window->displayBmpList.first();
             ShowDisplayContextMenu(display, display->mapToGlobal(display->rect().center()));
         },
         ActivePopup},
        {"touch-device-dialog",
         [](Program& p) {
             KVTouchDeviceDlg dlg(p.window, p.window->touchMapping,
                                  p.window->displayBmpList.first()->GetDisplayUIDString());
             dlg.exec();
         },
         VisibleTopLevel<KVTouchDeviceDlg>},
        {"sensor-settings-dialog", [](Program& p) { p.sensor->ShowConfigDlg(); },
         VisibleTopLevel<KVSensorConfigDlg>},
        {"settings-dialog", [](Program& p) { p.window->onMenu_setting(); }, VisibleTopLevel<KVSettingDlg>},
        {"settings-failure-message",
         [](Program& p) {
             // No autostart directory in the test's home: installing the entry fails.
             KVSettingDlg dlg(p.window);
             dlg.autoRunCheckBoxClicked();
         },
         VisibleTopLevel<QMessageBox>},
        {"exit-question", [](Program& p) { p.window->appExit(); }, VisibleTopLevel<QMessageBox>},
    };
    return surfaces;
}

// Closes what the walk opened, as Escape would.
void CloseSurface(QWidget* w)
{
    if (auto* box = qobject_cast<QMessageBox*>(w); box && box->escapeButton())
        box->escapeButton()->click();
    else if (auto* dlg = qobject_cast<QDialog*>(w))
        dlg->reject();
    else
        w->close();
}

struct Language {
    const char* name;
    const char* locale;
    ExpectedScript script;
    int fontPointSize = 0;  // 0: the desktop's default font
};

// The widget's picture; a window's with its title in a strip on top, as a
// window manager would show it (the test's X server has none).
QImage Picture(QWidget* w)
{
    // In device pixels: at 200 % the picture shows what the screen shows.
    QImage body = w->grab().toImage();
    body.setDevicePixelRatio(1);
    if (!w->isWindow() || qobject_cast<QMenu*>(w))
        return body;
    const int strip = QFontMetrics(QApplication::font()).height() + 8;
    QImage picture(body.width(), body.height() + strip, QImage::Format_RGB32);
    picture.fill(QColor(60, 60, 60));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, body.width() - 16, strip), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    painter.drawImage(0, strip, body);
    return picture;
}

class LanguageWalk : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(home.isValid());
        homeEnv.emplace("HOME", QFile::encodeName(home.path()));
        QFile ini(QString::fromUtf8(kConfigFileName));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nautoHiddenAfterAutoRun=false\n");
        ini.close();

        InstallUiLanguage(QLocale(QString::fromLatin1(GetParam().locale)));
        if (GetParam().fontPointSize > 0) {
            QFont font = QApplication::font();
            font.setPointSize(GetParam().fontPointSize);
            QApplication::setFont(font);
        }
        window = std::make_unique<KVHomeWindow>();
        pgHomeWindow = window.get();
        window->displayRefreshTimer->stop();
        window->comPortCheckTimer->stop();
        window->setSerialPortListSource([] { return QList<SerialPortEntry>(); });
        ApplyHomeWindowStyle(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->refreshDisplayItems();

        RegDeviceParam param;
        param.instanceNumber = 1;
        param.deviceId = 0x0123456789abcdLL;
        param.modelCode = 7;
        window->createSensorDevice(&param);
        ASSERT_EQ(window->sensorBmpList.size(), 1);
        ASSERT_FALSE(window->displayBmpList.isEmpty());
        program = Program{window.get(), window->sensorBmpList.first()};
        QTest::qWait(50);
    }

    void TearDown() override
    {
        pgHomeWindow = nullptr;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallUiLanguage(QLocale::c());
        QApplication::setFont(defaultFont);
    }

    // The walk runs again at 150 % and 200 % (QT_SCALE_FACTOR); those
    // pictures carry the scale in their names, beside the 100 % ones.
    static QString ShotPath(const char* locale, const char* surface)
    {
        QString dir = qEnvironmentVariable("KVZELMO_I18N_SHOTS", QStringLiteral(KVZELMO_I18N_SHOTS_DEFAULT));
        QDir().mkpath(dir);
        const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        const QString suffix = scale > 1.0 ? QStringLiteral("-%1").arg(qRound(scale * 100)) : QString();
        return QStringLiteral("%1/%2-%3%4.png").arg(dir, QString::fromLatin1(locale), QString::fromLatin1(surface), suffix);
    }

    // Opens the surface, checks it while it is open, keeps its picture and
    // closes it again; returns the faults found.
    QStringList Visit(const Surface& surface)
    {
        QStringList faults;
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* w = surface.find(program);
            if (!w || !w->isVisible()) {
                if (clock.elapsed() > 10000) {
                    faults << QStringLiteral("did not open");
                    poll.stop();
                    done = true;
                }
                return;
            }
            poll.stop();
            QTest::qWait(100);  // let it paint once before the picture
            QList<kvtest::ShownText> texts = kvtest::CollectTexts(w);
            if (surface.extraTexts)
                for (const QString& t : surface.extraTexts(program))
                    texts.append(kvtest::ShownText{QStringLiteral("outside the widgets"), t, 0, 0});
            if (texts.isEmpty())
                faults << QStringLiteral("shows no text at all");
            faults += kvtest::TextFaults(texts, GetParam().script);
            const QString shot = ShotPath(GetParam().name, surface.name);
            if (!Picture(w).save(shot))
                faults << QStringLiteral("screenshot not written to ") + shot;
            if (w != program.window)
                CloseSurface(w);
            done = true;
        });
        poll.start(20);
        surface.open(program);
        QElapsedTimer wait;
        wait.start();
        while (!done && wait.elapsed() < 15000)
            QTest::qWait(20);
        if (!done)
            faults << QStringLiteral("did not close");
        if (surface.after)
            surface.after(program);
        QTest::qWait(20);
        return faults;
    }

    const QFont defaultFont = QApplication::font();
    kvtest::TempWorkDir work;
    QTemporaryDir home;
    std::optional<kvtest::ScopedEnv> homeEnv;
    std::unique_ptr<KVHomeWindow> window;
    Program program;
};

TEST_P(LanguageWalk, EveryWindowMenuAndDialogSpeaksTheLanguageAndFits)
{
    // At any scale the panel is its 480 x 292 grown by the scale, in device pixels.
    const qreal scale = window->devicePixelRatioF();
    EXPECT_EQ(QSize(qRound(window->width() * scale), qRound(window->height() * scale)),
              QSize(qRound(480 * scale), qRound(292 * scale)));
    for (const Surface& surface : Surfaces()) {
        const QStringList faults = Visit(surface);
        EXPECT_TRUE(faults.isEmpty()) << GetParam().name << " " << surface.name << ":\n  "
                                      << faults.join(QStringLiteral("\n  ")).toStdString();
    }
}

// zh_CN and the C locale show the program's Chinese texts, en_US English;
// the English ones must also fit with the larger font some desktops use.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalk,
                         ::testing::Values(Language{"zh_CN", "zh_CN", ExpectedScript::Chinese},
                                           Language{"en_US", "en_US", ExpectedScript::Latin},
                                           Language{"C", "C", ExpectedScript::Chinese},
                                           Language{"en_US_11pt", "en_US", ExpectedScript::Latin, 11}),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
