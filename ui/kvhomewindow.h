// The program's one main window: owns the port sessions, the sensor and
// display icons with the locks guarding their lists, the polling timers, the
// title-bar buttons, the labels and the tray icon.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

#include "display/desktop_family.h"
#include "display/display_types.h"
#include "input/ui_language.h"
#include "ports/system_serial_ports.h"
#include "serial/port_retry.h"
#include "serial/reg_device_param.h"
#include "serial/sensor_event_sink.h"
#include "serial/serial_failure.h"
#include "settings/settings_store.h"
#include "ui/error_message_list.h"
#include "ui/sensor_status.h"
#include "ui/turn_gate.h"
#include "ui/watched_ports.h"

class AsyncMonitorLister;
class DisplayBackend;
class X11RandrEvents;
class ExecutableSearch;

class CommClass;
class CTouchMapping;
class CMyDisplayBmp;
class CMySensorBmp;
class CScreenLabel;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;
class PortEvents;
class KVHomeWindow;
class LoginSession;

// Layout integers, in pixels.
extern int window_width;
extern int window_height;
extern int TitleHeight;
extern int buttonWidth;
extern int buttonHeight;
extern int displayBmpWidth;
extern int displayBmpHeight;
extern int sensorBmpWidth;
extern int sensorBmpHeight;

// Process-wide values.
extern KVHomeWindow* pgHomeWindow;                 // the one home window
extern std::atomic<bool> gDisableAllSensor;        // while true no display is turned
extern std::atomic<uint32_t> gCurrentDeviceModelID; // 0, 6, 7 or 8

// Where the port scan takes its list from; the program uses SystemSerialPorts.
using SerialPortListSource = std::function<QList<SerialPortEntry>()>;

// Turns the output to "normal", "left", "inverted" or "right" through the
// current display backend (on X11: `xrandr --output <outputName> --rotate
// <rotationWord>`, at most 30 s) and waits for it; says how it went.
DisplayCallResult setScreenOrientation(const QString& rotationWord, const QString& outputName);
// The same, but gives up waiting (and ends the tool) as soon as *cancel turns
// true or timeoutMs have passed since the call, whichever comes first.
DisplayCallResult setScreenOrientation(const QString& rotationWord, const QString& outputName,
                                     const std::atomic<bool>* cancel, int timeoutMs);

// Whether the window starts hidden in the tray: only right after system start
// (up time below 20 s) with "autoHiddenAfterAutoRun" on, and only when a tray
// exists to bring it back from.
bool ShouldStartHidden(uint64_t uptimeMs, bool autoHideAfterAutoRun, bool trayAvailable);

// The background picture for the language: its title band carries the
// program's name in that language's letters.
const char* HomeBackgroundPicture(UiLanguage language);

// The designer-form part of the window.
struct Ui_KVHomeWindow {
    QWidget* centralwidget = nullptr;
    QStatusBar* statusbar = nullptr;
    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};

// A registration crosses from a receive thread to the GUI thread as a copy.
Q_DECLARE_METATYPE(RegDeviceParam)

class KVHomeWindow : public QMainWindow, public SensorEventSink {
    Q_OBJECT

public:
    explicit KVHomeWindow(QWidget* parent = nullptr);
    ~KVHomeWindow() override;

    // Reports from port sessions, on their receive threads.
    void reg_Device_Info_Call_Back(int reserved, unsigned int instanceNumber, long long deviceId,
                                   unsigned char firstByte, unsigned char modelCode,
                                   unsigned short functionBits) override;
    void orientationChangeNotify(long long deviceId, int direction) override;

    // Sensor discovery and registration (GUI thread).
    void comPortCheck();
    void createSensorDevice(RegDeviceParam* rdp);
    void refreshModuleFunctions(long long deviceId, int reserved);
    void refreshDeviceName();

    // Sensor-to-display pairing; callers hold sensorListMutex.
    void refreshDisplayAndSensorMaps();
    QString getSensorMappedDisplayNameUIDString(const QString& sensorId);
    // Locked when the administrator fixed the pairing (the drag refuses those).
    SettingsWriteResult setSensorMappedDisplayNameUIDString(const QString& sensorId, const QString& displayUid);
    void getSavedSensorDisplayListMap(QMap<QString, QString>& map);
    // Messages shown in red under the title band, newest first, and logged
    // to standard error once when they appear and once when they go. Any
    // thread may call these; off the GUI thread they take effect there
    // later, and removeErrorMsg then answers false.
    void addErrorMsg(int code, QString text);
    bool removeErrorMsg(int code);
    void clearErrorMsg();

    // Icon layout and display refresh.
    void refreshDisplayItems();
    // Rebuilds the display icons when the monitors (by name, in order)
    // differ from the icons; otherwise only updates their rectangles.
    void applyMonitorList(const DisplayMonitorList& monitors);
    // Asks for a refresh soon; a burst of calls gives one refresh.
    void scheduleDisplayRefresh();
    // The display check timer's tick.
    void checkDisplaysOnTick();
    // The message shown under `code`; empty when there is none (GUI thread).
    QString shownErrorMessage(int code) const;
    void relayoutDisplayItems(bool repaint);
    void relayoutButtonItems();

    // Drag-to-map: the drop of a sensor icon at a point in window coordinates.
    bool sensorDragDown(QPoint point, CMySensorBmp* sensor);
    // A sensor icon being dragged, now at `point`: the display icon under it
    // shows its monitor's label.
    void sensorDragOver(QPoint point, CMySensorBmp* sensor);

    // "Which screen is this?": the label on the physical monitor of a
    // display icon, for `forMs` or until hidden. hideScreenLabel(display)
    // hides it only while it shows that display's monitor.
    void showScreenLabel(CMyDisplayBmp* display, int forMs = 0);
    void hideScreenLabel(CMyDisplayBmp* display = nullptr);
    CScreenLabel* screenLabel = nullptr;

    // What a drop of `sensor` on `display` does, for the keyboard menu and
    // the bus. Done also when the two are paired already.
    PanelChange pairSensorWithDisplay(CMySensorBmp* sensor, CMyDisplayBmp* display);

    // For the desktop: the panel brought forward (a second start, the tray's
    // "show" entry), the sensors as they stand, and the changes other
    // programs may ask for. GUI thread.
    void showPanel();
    QList<SensorStatus> sensorStatuses();
    PanelChange pairSensorWithMonitor(const QString& sensorId, const QString& monitor);
    PanelChange setSensorEnabled(const QString& sensorId, bool enabled);
    // Locking rotation is the stored "disableAllSensor" setting.
    bool isRotationLocked() const { return gDisableAllSensor; }
    PanelChange setRotationLocked(bool locked);

    // Tray icon, menus, web links, exit.
    void creatSystemTray();
    void appSettings(QPoint globalPos);
    void mainWindowMenu_AppSettings();
    void onMenu_setting();
    void onMenu_howToUse();
    void onMenu_versionCheck();
    void onMenu_aboutAction();
    void appExit();
    void windowMin();

    // Test seam: where comPortCheck takes its port list from.
    void setSerialPortListSource(SerialPortListSource source);
    // Ports named on the command line, watched besides the scanned adapters.
    void setWatchedPorts(const QStringList& paths);
    // Fast user switching: while the user's login session is not the active
    // one, every sensor port is let go (the active user's program reads the
    // sensors then); when it is active again they are opened at once, as if
    // plugged in afresh. Nothing shows for it.
    void followLoginSession(bool active);
    bool portsReleased() const { return releasedForOtherSession; }
    // Whether construction decided to keep the window hidden at start.
    bool IsHiddenAtStart() const { return hiddenAtStart; }

    // Tells the user how a rotation went (any thread): a missing or failing
    // xrandr raises its message, a run that worked clears them.
    void reportRotationOutcome(const DisplayCallResult& outcome);
    // The messages up now, newest first (GUI thread).
    const ErrorMessageList& errorMessages() const { return errorList; }

signals:
    void createSensorDeviceNotifySignal(RegDeviceParam rdp);
    // The lock changed, from any of its switches (settings dialog, tray, bus).
    void rotationLockChanged(bool locked);
    // A monitor was turned for a sensor's report; emitted on the receive thread.
    void sensorTurned(const QString& sensorId, const QString& monitor, const QString& rotationWord);

public slots:
    void createSensorDeviceNotify(RegDeviceParam rdp);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    // Members other parts of the window, its icons and dialogs reach directly.
    // The lists and the map change only on the GUI thread and only under their
    // mutex; lock order: sensorListMutex before displayListMutex.
    QMap<QString, CommClass*> commPortMap;
    std::mutex commPortMapMutex;
    QList<CMySensorBmp*> sensorBmpList;
    QList<CMyDisplayBmp*> displayBmpList;
    QTimer* comPortCheckTimer = nullptr;
    // Runs the scan often for a moment after the session became active
    // again: the other user's program may still be letting go of a port.
    QTimer* portReclaimTimer = nullptr;
    QTimer* displayRefreshTimer = nullptr;
    QTimer* displayChangeTimer = nullptr;  // single shot: compresses change notifications
    // Runs the port scan as soon as an adapter (or a watched path) comes or goes.
    PortEvents* portEvents = nullptr;
    LoginSession* loginSession = nullptr;
    std::mutex displayListMutex;
    std::mutex sensorListMutex;
    uint16_t moduleFunctionBits = 0;
    QMenu* trayMenu = nullptr;
    QSystemTrayIcon* trayIcon = nullptr;
    QAction* traySettingAction = nullptr;
    QAction* trayAboutAction = nullptr;
    QAction* trayExitAction = nullptr;
    QAction* trayShowAction = nullptr;
    QAction* trayLockAction = nullptr;  // checkable: follows the rotation lock
    QPushButton* menuButton = nullptr;
    QPushButton* minButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* hintLabel = nullptr;
    QLabel* noSensorLabel = nullptr;  // the red message lines, "no sensor found" among them
    // Keeps touch and pen devices on their monitors; lives until the port
    // sessions are closed, as their receive threads report turns to it.
    CTouchMapping* touchMapping = nullptr;

private:
    // Ports the scan takes for sensor adapters right now: listed adapters of
    // the sensor's kind, then the watched ports that exist.
    QStringList candidatePorts(const QList<SerialPortEntry>& ports) const;
    // Every outcome of a port session, on the GUI thread (see PortOutcome);
    // `error` is the system's reason for OpenFailed.
    void notePortOutcome(const QString& port, PortOutcome outcome, int error);
    // Takes a sensor icon out of the panel; the caller removes it from the list.
    void retireSensorIcon(CMySensorBmp* icon);
    // Pairs `sensor` with `target` as a drop does; both list locks held.
    // Locked (nothing changed) when a pairing it would change is locked.
    PanelChange linkDroppedSensor(CMySensorBmp* sensor, CMyDisplayBmp* target);
    CMySensorBmp* findSensorIcon(const QString& sensorId) const;
    // Whether a live, registered session reports this sensor.
    bool sessionServes(long long deviceId);
    // A sensor icon that got a monitor (registration, drag, refresh) turns
    // it to the sensor's current direction: soon after the caller returns,
    // once per event-loop pass however often asked (GUI thread).
    void turnOwedMonitorsSoon();
    void askForOwedTurns();
    void relinkSensorsAndDisplays();  // refreshDisplayAndSensorMaps without the turns
    bool owedTurnsAsked = false;

    Ui_KVHomeWindow* ui = nullptr;
    WatchedPorts watchedPorts;
    PortRetryBook portRetryBook;
    std::set<const CommClass*> registeredSessions;  // whose registration was noted
    // Ports whose last session was retired for a failure that still holds
    // while the port waits to be tried again (a silent device), for the messages.
    QMap<QString, SerialFailure> retiredPortFailures;
    SerialPortListSource portListSource;
    bool hiddenAtStart = false;
    bool releasedForOtherSession = false;
    uint64_t reclaimUntilMs = 0;  // monotonic; busy ports stay unreported until then
    // Set when the window starts closing down: a receive thread waiting for a
    // hung xrandr stops waiting, so quitting never waits for the tool.
    std::atomic<bool> closingDown{false};
    TurnGate turnGate;  // one monitor turn at a time
    QPointer<CMyDisplayBmp> screenLabelDisplay;  // whose monitor the label shows
    // The desktop's monitors: the backend chosen at start, its change
    // notifications, and the worker that lists them when listing blocks.
    std::shared_ptr<DisplayBackend> displayBackend;
    X11RandrEvents* randrEvents = nullptr;
    // Whether the tools and brltty are installed, asked again only after a change.
    ExecutableSearch* executables = nullptr;
    AsyncMonitorLister* monitorLister = nullptr;

    // Messages (kvhomewindow_errors.cpp, kvhomewindow_port_messages.cpp).
    void showErrorMessages();
    QRect errorMessageArea(int lineHeight) const;
    void checkSurroundings();
    void settingsWriteFinished(bool written, const SettingsWrite& write);
    void retryFailedSettingsWrites();
    void updatePortMessages(const QList<SerialPortEntry>& ports);
    ErrorMessageList errorList;
    QList<SettingsWrite> failedSettingsWrites;  // values the file did not take yet
};
