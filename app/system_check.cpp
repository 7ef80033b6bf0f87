/*
 * Runs kvZelmo's --check. A fixed series of probes each adds named findings (Ok, Warn or Fail,
 * some with a remedy) to one report, which is printed as text or JSON. The display family is
 * chosen first, because that choice installs the display backend that the monitor check later
 * lists through, and it also decides whether xrandr matters. Checks that need an X display run
 * only if one opened, and the QApplication for the tray check is created last, and only in that
 * case. The exit status is 1 when report.failed() is true, and 0 otherwise.
 */
#include "app/system_check.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

#include "app/check_report.h"
#include "display/backend_choice.h"
#include "display/display_backend.h"
#include "display/x11_display_backend.h"
#include "input/touch_check.h"
#include "serial/serial_line.h"
#include "ui/kvhomewindow.h"
#include "util/cutil.h"
#include "settings/settings_file.h"
#include "settings/system_settings.h"
#include "util/surroundings.h"
#include "util/ui_language.h"

// Last: Xlib defines macros that clash with Qt names.
#include <X11/Xlib.h>

namespace {

using Verdict = CheckStatus;
using Report = CheckReport;

// Remedy text shared by the Wayland-session and Xwayland failures.
QString LogInToX11() { return Terminal::translate("SystemCheck", "log in to an X11 (Xorg) session"); }
QString InstallIt(DisplayFamily family) {
    return Terminal::translate("SystemCheck", "install it: %1").arg(FamilyInstallHint(family));
}

// Lets unique_ptr close the X connection on every return path of CheckDisplay.
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// Turns an errno value into the system's message, decoded from the local 8-bit encoding.
QString Reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The desktop family that turns the monitors, chosen as the program would
// (--backend included), and its tool or bus name. Makes it the current
// backend, so that the monitor list below is the family's own.
FamilyChoice CheckDisplayFamily(Report& report, std::optional<DisplayFamily> forced) {
    // Read once and handed to the probe, the choice and the backend, so all three see the same
    // variables.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Probed also when a Wayland family is forced: its sign is worth a line.
    const bool probe = FamilyChoiceNeedsProbes(env, forced) || (forced && *forced != DisplayFamily::X11);
    const std::set<DisplayFamily> answering = probe ? ProbeWaylandFamilies(env) : std::set<DisplayFamily>();
    const FamilyChoice choice =
        ChooseDisplayFamily(env, forced, [&answering](DisplayFamily family) { return answering.count(family) > 0; });
    // Done before the recognised test, so the current backend is replaced on both paths and
    // CheckMonitors lists through it.
    SetCurrentDisplayBackend(MakeDisplayBackend(choice.family, env));
    if (!choice.recognised) {
        report.add("display-family", Verdict::Fail,
                   Terminal::translate("SystemCheck", "display family: none answers (%1)").arg(choice.note),
                   UnknownCompositorMessage(env));
        return choice;
    }
    report.family = FamilyName(choice.family);
    report.add("display-family", Verdict::Ok,
               Terminal::translate("SystemCheck", "display family: %1 (%2)").arg(FamilyName(choice.family), choice.note));
    if (choice.family == DisplayFamily::Gnome) {
        // GNOME needs no command-line tool: Mutter's interface counts only if the probe found it
        // on the bus.
        if (answering.count(DisplayFamily::Gnome))
            report.add("display-tool", Verdict::Ok,
                       Terminal::translate("SystemCheck", "Mutter's org.gnome.Mutter.DisplayConfig answers on the session bus"));
        else
            report.add("display-tool", Verdict::Fail,
                       Terminal::translate("SystemCheck", "org.gnome.Mutter.DisplayConfig is not on the session bus"),
                       Terminal::translate("SystemCheck", "run kvzelmo inside a GNOME session, or name the desktop "
                                                          "family with --backend"));
    } else if (choice.family != DisplayFamily::X11) {
        // Other Wayland families need their tool on PATH; X11's xrandr is checked apart, in
        // CheckXrandr.
        const QString tool = FamilyTool(choice.family);
        const QString path = QStandardPaths::findExecutable(tool);
        if (path.isEmpty())
            report.add("display-tool", Verdict::Fail, Terminal::translate("SystemCheck", "%1 not found on PATH").arg(tool),
                       InstallIt(choice.family));
        else
            report.add("display-tool", Verdict::Ok, QStringLiteral("%1: %2").arg(tool, path));
    }
    return choice;
}

// X display, session type, Xwayland. Returns whether the display opened.
bool CheckDisplay(Report& report, bool waylandFamily) {
    // XOpenDisplay(nullptr) uses $DISPLAY; the messages below tell an unset variable apart from a
    // display that cannot be reached.
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    const QString name = qEnvironmentVariable("DISPLAY");
    if (!display) {
        if (name.isEmpty())
            report.add("x-display", Verdict::Fail, Terminal::translate("SystemCheck", "X display: DISPLAY is not set"),
                       Terminal::translate("SystemCheck", "run kvzelmo inside an X11 desktop session"));
        else
            report.add("x-display", Verdict::Fail,
                       Terminal::translate("SystemCheck", "X display %1 cannot be opened").arg(name),
                       Terminal::translate("SystemCheck", "run kvzelmo inside the X11 desktop session it belongs to, "
                                                          "as the user logged in there"));
    } else {
        report.add("x-display", Verdict::Ok, Terminal::translate("SystemCheck", "X display %1 reachable (%2)")
                                     .arg(QString::fromLocal8Bit(DisplayString(display.get())),
                                          QString::fromLocal8Bit(ServerVendor(display.get()))));
    }

    const QString session = qEnvironmentVariable("XDG_SESSION_TYPE");
    // A Wayland session passes only when a Wayland family turns the monitors; on the xrandr path
    // it fails.
    if (IsWaylandSession() && waylandFamily)
        report.add("session-type", Verdict::Ok, Terminal::translate("SystemCheck", "session type %1: monitors turned through the compositor")
                                     .arg(session.isEmpty() ? QStringLiteral("wayland") : session));
    else if (IsWaylandSession())
        report.add("session-type", Verdict::Fail,
                   Terminal::translate("SystemCheck", "session type %1: xrandr cannot turn monitors in a Wayland session")
                       .arg(session.isEmpty() ? Terminal::translate("SystemCheck", "wayland (WAYLAND_DISPLAY is set)") : session),
                   LogInToX11());
    else
        report.add("session-type", Verdict::Ok, Terminal::translate("SystemCheck", "session type %1")
                                     .arg(session.isEmpty() ? Terminal::translate("SystemCheck", "not set (no Wayland display)") : session));

    if (display) {
        // Xwayland names its outputs XWAYLAND0, XWAYLAND1…; not every
        // release has an XWAYLAND extension to ask for.
        bool xwayland = false;
        // A single Xwayland output is enough to mark the whole server as Xwayland. The outputs
        // come from X11DisplayBackend, not from the backend chosen above.
        for (const DisplayMonitor& monitor : X11DisplayBackend::ActiveMonitors())
            xwayland = xwayland || X11DisplayBackend::IsXwaylandOutput(monitor.name);
        if (xwayland && waylandFamily)
            report.add("xwayland", Verdict::Ok, Terminal::translate("SystemCheck", "X server is Xwayland: the panel runs there"));
        else if (xwayland)
            report.add("xwayland", Verdict::Fail,
                       Terminal::translate("SystemCheck", "X server is Xwayland: xrandr cannot turn monitors there"),
                       LogInToX11());
        else
            report.add("xwayland", Verdict::Ok, Terminal::translate("SystemCheck", "X server is not Xwayland"));
    }
    // DisplayCloser closes the connection here; only the flag saying whether it opened leaves the
    // function.
    return display != nullptr;
}

void CheckXrandr(Report& report) {
    const QString tool = FamilyTool(DisplayFamily::X11);
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        report.add("xrandr", Verdict::Fail, Terminal::translate("SystemCheck", "%1 not found on PATH").arg(tool),
                   InstallIt(DisplayFamily::X11));
    else
        report.add("xrandr", Verdict::Ok, Terminal::translate("SystemCheck", "xrandr: %1").arg(path));
}

void CheckMonitors(Report& report) {
    const std::shared_ptr<DisplayBackend> backend = CurrentDisplayBackend();
    DisplayMonitorList monitors;
    // Names are collected even when the call fails, and whatever list came back is stored in the
    // report.
    const DisplayCallResult listed = backend->listMonitors(&monitors);
    QStringList names;
    for (const DisplayMonitor& monitor : monitors)
        names << monitor.name;
    // A failed call is reported in preference to an empty list.
    if (!listed.ok)
        report.add("monitors", Verdict::Fail, Terminal::translate("SystemCheck", "monitors cannot be listed (%1): %2")
                                       .arg(FamilyName(backend->family()), listed.failure));
    else if (names.isEmpty())
        report.add("monitors", Verdict::Fail, Terminal::translate("SystemCheck", "no monitor found (%1 lists no active monitor)")
                                       .arg(FamilyName(backend->family())),
                   Terminal::translate("SystemCheck", "switch a monitor on"));
    else
        report.add("monitors", Verdict::Ok, Terminal::translate("SystemCheck", "monitors: %1").arg(names.join(QStringLiteral(", "))));
    report.monitors = names;
}

QString PortRemedy(int error) {
    // Permission errors point to the udev rule or the dialout group, EBUSY points to another
    // program holding the port, and anything else to plugging the sensor in again.
    if (error == EACCES || error == EPERM)
        return Terminal::translate("SystemCheck", "install kvzelmo's udev rule (70-zelmo-sensors.rules in /lib/udev/rules.d) and "
                              "plug the sensor in again, or join the dialout group (sudo usermod -aG dialout "
                              "$USER) and log in again");
    if (error == EBUSY)
        return Terminal::translate("SystemCheck", "another program holds the port; close it");
    return Terminal::translate("SystemCheck", "unplug the sensor and plug it in again");
}

void CheckPort(Report& report, const QString& path, const QString& maker) {
    const QString label = maker.isEmpty() ? path : QStringLiteral("%1 (%2)").arg(path, maker);
    // 0 means the port opened. Any other value is treated as an errno for the message and the
    // remedy.
    const int error = serial_try_open(QFile::encodeName(path).constData());
    if (error == 0)
        report.add("adapter", Verdict::Ok, Terminal::translate("SystemCheck", "sensor adapter %1: opened and closed").arg(label));
    else
        report.add("adapter", Verdict::Fail, Terminal::translate("SystemCheck", "sensor adapter %1: %2").arg(label, Reason(error)),
                   PortRemedy(error));
    // Every port tried gets an adapter entry, with the reason text only when it failed.
    report.adapters.append({path, maker, error == 0, error == 0 ? QString() : Reason(error)});
}

void CheckAdapters(Report& report, const QStringList& extraPorts) {
    int found = 0;
    for (const SerialPortEntry& port : SystemSerialPorts()) {
        // Only ports the scan recognises as sensor adapters are tried; ports given with --port
        // skip that test.
        if (!IsSensorAdapter(port))
            continue;
        ++found;
        CheckPort(report, port.systemLocation, port.manufacturer);
    }
    for (const QString& path : extraPorts) {
        ++found;
        CheckPort(report, path, QString());
    }
    // Warns when neither the scan nor --port gave any port to try.
    if (found == 0)
        report.add("adapter", Verdict::Warn,
                   Terminal::translate("SystemCheck", "no sensor adapter found (a /dev/ttyUSB* port made by 1a86 "
                                                      "(CH340) or Prolific)"),
                   Terminal::translate("SystemCheck", "plug a sensor in"));
}

void CheckBrltty(Report& report) {
    const bool installed = IsBrlttyInstalled();
    const bool running = IsBrlttyRunning();
    // brltty neither installed nor running is the only all-clear. Either one alone gives a
    // warning, and the text says running when it runs.
    if (!installed && !running) {
        report.add("brltty", Verdict::Ok, Terminal::translate("SystemCheck", "brltty not installed"));
        return;
    }
    report.add("brltty", Verdict::Warn,
               Terminal::translate("SystemCheck", "brltty %1: it may claim CH340 sensor adapters")
                   .arg(running ? Terminal::translate("SystemCheck", "running") : Terminal::translate("SystemCheck", "installed")),
               Terminal::translate("SystemCheck", "unless you use a braille display, remove it: sudo apt remove brltty"));
}

// Tried without changing the file: opened for appending, or, while it does
// not exist yet, a temporary file made and removed beside it.
void CheckSettingsFile(Report& report) {
    const QFileInfo info(SettingsFilePath());
    const QString path = info.absoluteFilePath();
    QString problem;
    // Three cases: a directory in the way, an existing file tested for writing, and a missing file
    // tested through its nearest existing folder.
    if (info.isDir()) {
        problem = Terminal::translate("SystemCheck", "it is a directory");
    } else if (info.exists()) {
        QFile file(path);
        // Opening for append tests write permission and leaves the existing contents untouched.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            problem = file.errorString();
    } else {
        // The first write makes the file and any folder missing on its way:
        // try the nearest folder that exists.
        QDir folder = info.absoluteDir();
        // Walks up to the first folder that exists, stopping at the root. For example, if
        // ~/.config/kvzelmo is missing but ~/.config exists, the probe is made in ~/.config.
        while (!folder.exists() && !folder.isRoot())
            folder.setPath(QFileInfo(folder.absolutePath()).absolutePath());
        // QTemporaryFile replaces XXXXXX with a unique suffix and removes the file when probe goes
        // out of scope.
        QTemporaryFile probe(folder.filePath(QStringLiteral("kvzelmo-check-XXXXXX")));
        if (!probe.open())
            problem = probe.errorString();
    }
    if (problem.isEmpty())
        report.add("settings-file", Verdict::Ok, Terminal::translate("SystemCheck", "settings file %1: can be written").arg(path));
    else
        report.add("settings-file", Verdict::Warn,
                   Terminal::translate("SystemCheck", "settings file %1 cannot be written (%2): pairings and "
                                                      "mountings will not be kept")
                       .arg(path, problem),
                   Terminal::translate("SystemCheck", "make it writable or name another with --config"));
}

// The administrator's settings and locks, when a system file applies.
void CheckSystemSettings(Report& report) {
    const SystemSettings system = SystemSettings::ForThisProcess();
    // When no system file applies, nothing is reported at all.
    if (system.path().isEmpty())
        return;
    if (!system.problem().isEmpty())
        report.add("system-settings", Verdict::Warn,
                   Terminal::translate("SystemCheck", "administrator's settings %1 cannot be read (%2): their values "
                                                      "and locks do not apply")
                       .arg(system.path(), system.problem()),
                   Terminal::translate("SystemCheck", "make it readable for every user: sudo chmod 644 %1").arg(system.path()));
    else
        report.add("system-settings", Verdict::Ok,
                   Terminal::translate("SystemCheck", "administrator's settings %1, locked: %2")
                       .arg(system.path(), system.lockedKeys().isEmpty()
                                               ? Terminal::translate("SystemCheck", "nothing")
                                               : system.lockedKeys().join(QStringLiteral(";"))));
}

void CheckTouchDevices(Report& report) {
    // Each line from the touch-device scan becomes one finding; a line flagged as a problem gives
    // a warning.
    for (const TouchCheckLine& line : TouchDeviceCheckLines())
        report.add("touch", line.problem ? Verdict::Warn : Verdict::Ok, line.text);
}

void CheckTray(Report& report) {
    if (QSystemTrayIcon::isSystemTrayAvailable())
        report.add("tray", Verdict::Ok, Terminal::translate("SystemCheck", "system tray present"));
    else
        report.add("tray", Verdict::Warn, Terminal::translate("SystemCheck", "no system tray: the window cannot hide to a tray icon and "
                                                  "stays on the desktop"));
}

}  // namespace

int RunSystemCheck(int argc, char** argv, const QStringList& extraPorts, std::optional<DisplayFamily> backend,
                   bool json) {
    Report report;
    const FamilyChoice family = CheckDisplayFamily(report, backend);
    // An unrecognised choice counts as X11 here, so xrandr is still checked for it.
    const bool waylandFamily = family.recognised && family.family != DisplayFamily::X11;
    const bool haveDisplay = CheckDisplay(report, waylandFamily);
    if (!waylandFamily)
        CheckXrandr(report);
    // Monitors and touch devices are only looked at with an X display; the monitor list goes
    // through the backend that CheckDisplayFamily installed.
    if (haveDisplay) {
        CheckMonitors(report);
        CheckTouchDevices(report);
    }
    // Adapters, brltty and the settings files need no display, so they are checked in every case.
    CheckAdapters(report, extraPorts);
    CheckBrltty(report);
    CheckSettingsFile(report);
    CheckSystemSettings(report);
    if (haveDisplay) {
        // Qt reaches the tray through the display; without one it would abort.
        QApplication app(argc, argv);
        CheckTray(report);
    } else {
        // Without a display the tray is not asked about, only noted as unknown.
        report.add("tray", Verdict::Warn, Terminal::translate("SystemCheck", "system tray: unknown without an X display"));
    }
    const QByteArray out = json ? report.json() : report.text();
    // Written as raw bytes, so the report's encoded text reaches stdout unchanged.
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    std::fflush(stdout);
    return report.failed() ? 1 : 0;
}
