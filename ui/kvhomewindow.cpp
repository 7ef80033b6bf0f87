// The home window's shell: construction, destruction and painting.
#include "ui/kvhomewindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <mutex>

#include "display/async_monitor_lister.h"
#include "display/display_backend.h"
#include "display/executable_search.h"
#include "display/x11_randr_events.h"
#include "input/touch_mapping.h"
#include "input/ui_language.h"
#include "ports/port_events.h"
#include "serial/commclass.h"
#include "settings/app_version.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/cutil.h"
#include "ui/error_messages.h"
#include "ui/login_session.h"
#include "ui/screen_label.h"
#include "ui/maker_service.h"
#include "ui/panel_accessibility.h"
#include "ui/scaled_picture.h"

int window_width = 480;
int window_height = 292;
int TitleHeight = 77;
int buttonWidth = 26;
int buttonHeight = 24;
int displayBmpWidth = 129;
int displayBmpHeight = 129;
int sensorBmpWidth = 60;
int sensorBmpHeight = 74;

KVHomeWindow* pgHomeWindow = nullptr;
std::atomic<bool> gDisableAllSensor{false};
std::atomic<uint32_t> gCurrentDeviceModelID{0};

namespace {

// Up time below which a start counts as the automatic one at log-in.
constexpr uint64_t kAutoRunUptimeLimitMs = 19999;

// A monitor change comes as a burst of events; one refresh after it settles.
constexpr int kDisplayChangeSettleMs = 100;
constexpr int kComPortCheckMs = 2000;
// After a switch back to this user: how long, and how often, ports that the
// other user's program still holds are quietly tried again.
constexpr uint64_t kPortReclaimMs = 2000;
constexpr int kPortReclaimIntervalMs = 250;

QPushButton* MakeTitleButton(QWidget* parent, int x, const char* iconPath, const QString& name)
{
    auto* button = new QPushButton(parent);
    // A picture only: a screen reader reads what the button does, and so
    // does the tool tip.
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setGeometry(x, 10, buttonWidth, buttonHeight);
    button->setIcon(QIcon(QString::fromLatin1(iconPath)));
    button->show();
    return button;
}

QLabel* MakeSmallLabel(QWidget* parent, const QString& text, const char* style, int x, int y)
{
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPointSize(8);
    label->setFont(font);
    label->setText(text);
    label->setStyleSheet(QString::fromLatin1(style));
    label->setGeometry(x, y, window_width - 100, 20);
    return label;
}

template <typename T>
void DeleteAndClear(T*& object)
{
    delete object;
    object = nullptr;
}

}  // namespace

const char* HomeBackgroundPicture(UiLanguage language)
{
    // The "_cn" picture is the one with the title in Latin letters.
    return language == UiLanguage::English ? ":/image/bmp00002_15_cn.bmp" : ":/image/bmp00002_15.bmp";
}

bool ShouldStartHidden(uint64_t uptimeMs, bool autoHideAfterAutoRun, bool trayAvailable)
{
    // Without a tray nothing could bring the window back, and a second start
    // is refused: stay visible then.
    return uptimeMs <= kAutoRunUptimeLimitMs && autoHideAfterAutoRun && trayAvailable;
}

void Ui_KVHomeWindow::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("KVHomeWindow"));
    window->resize(638, 269);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(window->sizePolicy().hasHeightForWidth());
    window->setSizePolicy(policy);
    centralwidget = new QWidget(window);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    window->setCentralWidget(centralwidget);
    statusbar = new QStatusBar(window);
    statusbar->setObjectName(QStringLiteral("statusbar"));
    window->setStatusBar(statusbar);
    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
}

void Ui_KVHomeWindow::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(QCoreApplication::translate("KVHomeWindow", "KVHomeWindow"));
}

KVHomeWindow::KVHomeWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui_KVHomeWindow)
{
    ui->setupUi(this);
    setWindowTitle(tr("Falkrin显示器Zelmo"));

    window_height = 292;
    window_width = 480;
    setFixedSize(window_width, window_height);
    // A fixed panel: the status bar's resize grip would only draw dots over the picture.
    ui->statusbar->setSizeGripEnabled(false);
    // The empty central widget lies over the display icons, which sit at the
    // bottom of the stack: let clicks through to them.
    ui->centralwidget->setAttribute(Qt::WA_TransparentForMouseEvents);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move((area.width() - window_width) / 2, (area.height() - window_height) / 2);
    }

    // The panel lives on in the tray: closing the last visible window (a
    // dialog, a menu, a message box) while the panel is hidden must not end
    // the program. Only the exit question, SIGTERM/SIGINT or a vanished X
    // server end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    setAcceptDrops(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);

    portListSource = SystemSerialPorts;

    // The desktop's monitors: polled, and refreshed soon after the desktop
    // (RandR events, or the backend's own notification) says they changed.
    displayBackend = CurrentDisplayBackend();
    monitorLister = new AsyncMonitorLister(this);
    connect(monitorLister, &AsyncMonitorLister::listed, this,
            [this](const DisplayMonitorList& monitors, const DisplayCallResult& result) {
                if (!result.ok) {
                    // The icons stay; the next answer that works takes the message back.
                    // A missing tool has its own message, naming the package.
                    if (result.kind != DisplayCallResult::Kind::Cancelled &&
                        result.kind != DisplayCallResult::Kind::ToolMissing)
                        addErrorMsg(kDisplayListFailedCode, ErrorMessageText(kDisplayListFailedCode).arg(result.failure));
                    return;
                }
                removeErrorMsg(kDisplayListFailedCode);
                applyMonitorList(monitors);
            });
    displayRefreshTimer = new QTimer(this);
    connect(displayRefreshTimer, &QTimer::timeout, this, &KVHomeWindow::checkDisplaysOnTick);
    displayRefreshTimer->start(displayBackend->pollIntervalMs());
    displayChangeTimer = new QTimer(this);
    displayChangeTimer->setSingleShot(true);
    displayChangeTimer->setInterval(kDisplayChangeSettleMs);
    connect(displayChangeTimer, &QTimer::timeout, this, &KVHomeWindow::refreshDisplayItems);
    randrEvents = new X11RandrEvents(this);
    connect(randrEvents, &X11RandrEvents::monitorsChanged, this, &KVHomeWindow::scheduleDisplayRefresh);
    connect(displayBackend.get(), &DisplayBackend::monitorsChanged, this, &KVHomeWindow::scheduleDisplayRefresh,
            Qt::QueuedConnection);
    displayBackend->startWatching();
    executables = new ExecutableSearch(this);
    connect(executables, &ExecutableSearch::changed, this, &KVHomeWindow::checkSurroundings);
    // A listing that runs a tool answers late: ask at once rather than at the first tick.
    if (!displayBackend->listsInstantly())
        scheduleDisplayRefresh();

    comPortCheckTimer = new QTimer(this);
    connect(comPortCheckTimer, &QTimer::timeout, this, &KVHomeWindow::comPortCheck);
    comPortCheckTimer->start(kComPortCheckMs);
    // The timer stays as the safety net for whatever no event reports.
    portEvents = new PortEvents(this);
    connect(portEvents, &PortEvents::changed, this, &KVHomeWindow::comPortCheck);
    portReclaimTimer = new QTimer(this);
    portReclaimTimer->setInterval(kPortReclaimIntervalMs);
    connect(portReclaimTimer, &QTimer::timeout, this, [this] {
        if (CUtil::GetTickCount() >= reclaimUntilMs)
            portReclaimTimer->stop();
        comPortCheck();
    });
    loginSession = LoginSession::ForThisProcess(this);
    connect(loginSession, &LoginSession::activeChanged, this, &KVHomeWindow::followLoginSession);

    // Emitted on receive threads; the automatic type makes it a queued call
    // into the GUI thread.
    qRegisterMetaType<RegDeviceParam>();
    connect(this, &KVHomeWindow::createSensorDeviceNotifySignal, this, &KVHomeWindow::createSensorDeviceNotify,
            Qt::AutoConnection);

    setWindowFlags(Qt::Tool);

    creatSystemTray();

    InstallPanelAccessibility();
    closeButton = MakeTitleButton(this, window_width - buttonWidth - 10, ":/image/bitmap3.bmp", tr("退出"));
    minButton = MakeTitleButton(this, window_width - 2 * buttonWidth - 20, ":/image/bitmap5.bmp", tr("隐藏到托盘"));
    menuButton = MakeTitleButton(this, window_width - 3 * buttonWidth - 30, ":/image/bmp00001.bmp", tr("菜单"));
    connect(closeButton, &QPushButton::clicked, this, &KVHomeWindow::appExit);
    connect(minButton, &QPushButton::clicked, this, &KVHomeWindow::windowMin);
    connect(menuButton, &QPushButton::clicked, this, &KVHomeWindow::mainWindowMenu_AppSettings);

    hintLabel = MakeSmallLabel(this, tr("拖动Zelmo图标到显示器图标上以调整对应关系"),
                               "color:#234e79;", 50, window_height - 30);
    // The red notice under the title band shows every current message,
    // "no sensor found" among them while there is none.
    noSensorLabel = MakeSmallLabel(this, QString(), "color:#ff0000;", 5, TitleHeight + 5);
    SetSettingsWriteObserver(
        [this](bool written, const SettingsWrite& write) { settingsWriteFinished(written, write); });
    addErrorMsg(kNoSensorFoundCode, ErrorMessageText(kNoSensorFoundCode));
    checkSurroundings();

    QCoreApplication::setApplicationName(QStringLiteral("KVZelmo"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kApplicationVersion));
    QCoreApplication::setOrganizationName(QStringLiteral("Falkrin"));
    QCoreApplication::setOrganizationDomain(QString::fromLatin1(kMakerDomain));

    // The entry shows the window unless this says otherwise; showing it here
    // too would map it once as a tool window before the entry restyles it.
    hiddenAtStart = ShouldStartHidden(CUtil::GetTickCount(), CUtil::IsAutoHideAfterAutoRun(),
                                      QSystemTrayIcon::isSystemTrayAvailable());
    if (hiddenAtStart)
        hide();

    gDisableAllSensor = CUtil::IsDisableAllSensor();
    trayLockAction->setChecked(gDisableAllSensor);

    touchMapping = CTouchMapping::CreateForDesktop(this);
    connect(touchMapping, &CTouchMapping::failedDevicesChanged, this, [this](const QStringList& devices) {
        if (devices.isEmpty())
            removeErrorMsg(kTouchMappingFailedCode);
        else
            addErrorMsg(kTouchMappingFailedCode,
                        ErrorMessageText(kTouchMappingFailedCode).arg(devices.join(QStringLiteral(", "))));
    });
}

KVHomeWindow::~KVHomeWindow()
{
    closingDown = true;
    SetSettingsWriteObserver(nullptr);
    DeleteAndClear(monitorLister);  // ends a running listing tool at once
    DeleteAndClear(randrEvents);
    DeleteAndClear(executables);
    DeleteAndClear(displayChangeTimer);
    DeleteAndClear(portEvents);
    DeleteAndClear(loginSession);
    DeleteAndClear(portReclaimTimer);
    DeleteAndClear(displayRefreshTimer);
    DeleteAndClear(screenLabel);
    if (comPortCheckTimer)
        comPortCheckTimer->stop();
    DeleteAndClear(comPortCheckTimer);

    DeleteAndClear(closeButton);
    DeleteAndClear(minButton);
    DeleteAndClear(menuButton);
    DeleteAndClear(hintLabel);
    DeleteAndClear(noSensorLabel);

    DeleteAndClear(trayMenu);
    DeleteAndClear(trayIcon);
    DeleteAndClear(traySettingAction);
    DeleteAndClear(trayAboutAction);
    DeleteAndClear(trayExitAction);
    DeleteAndClear(trayShowAction);
    DeleteAndClear(trayLockAction);

    // Sessions first: their receive threads reach the sensor icons.
    {
        std::lock_guard<std::mutex> lock(commPortMapMutex);
        for (CommClass* session : qAsConst(commPortMap)) {
            if (session) {
                session->Close();
                delete session;
            }
        }
        commPortMap.clear();
    }
    DeleteAndClear(touchMapping);
    // Sensor icons before display icons: a sensor icon clears its display's back-link.
    {
        std::lock_guard<std::mutex> lock(sensorListMutex);
        qDeleteAll(sensorBmpList);
        sensorBmpList.clear();
    }
    {
        std::lock_guard<std::mutex> lock(displayListMutex);
        qDeleteAll(displayBmpList);
        displayBmpList.clear();
    }
    DeleteAndClear(ui);
}

QString KVHomeWindow::shownErrorMessage(int code) const
{
    for (const ErrorMessageList::Entry& entry : errorList.entries())
        if (entry.code == code)
            return entry.text;
    return QString();
}

void KVHomeWindow::closeEvent(QCloseEvent* event)
{
    // A close request from the window manager (Alt+F4, a task bar entry)
    // puts the panel away like its minimise button; quitting is the exit
    // command's alone.
    event->ignore();
    windowMin();
}

void KVHomeWindow::followLoginSession(bool active)
{
    if (active == !releasedForOtherSession)
        return;
    releasedForOtherSession = !active;
    if (active) {
        reclaimUntilMs = CUtil::GetTickCount() + kPortReclaimMs;
        portReclaimTimer->start();
    } else {
        portReclaimTimer->stop();
    }
    // Lets go of every port, or opens every port again, right now.
    comPortCheck();
}

void KVHomeWindow::setSerialPortListSource(SerialPortListSource source)
{
    portListSource = std::move(source);
}

void KVHomeWindow::paintEvent(QPaintEvent*)
{
    // QPixmap keeps loaded files in QPixmapCache, so loading per paint is cheap.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal scale = devicePixelRatioF();
    painter.drawPixmap(rect(), ScaledPicture(QString::fromLatin1(HomeBackgroundPicture(CurrentUiLanguage())), scale));
    painter.drawPixmap(QRect(5, window_height - 50, 30, 35), ScaledPicture(QStringLiteral(":/image/hint.bmp"), scale));
}
