#include "app/app_entry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/bus_client.h"
#include "app/command_line.h"
#include "app/desktop_bus_service.h"
#include "app/panel_instance.h"
#include "app/session_url_opener.h"
#include "app/start_up_memory.h"
#include "app/system_check.h"
#include "app/termination_signals.h"
#include "display/backend_choice.h"
#include "display/display_backend.h"
#include "display/session_environment.h"
#include "display/thread_result.h"
#include "input/ui_language.h"
#include "settings/settings_file.h"
#include "settings/system_settings.h"
#include "ui/cutil.h"
#include "ui/kvhomewindow.h"
#include "ui/single_instance.h"

// Last: Xlib defines macros that clash with Qt names.
#include <X11/Xlib.h>

void ApplyHomeWindowStyle(QWidget* window)
{
    window->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    window->setAttribute(Qt::WA_TranslucentBackground, true);
}

bool DisplayUsable(QString* why)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true;
    Display* display = XOpenDisplay(nullptr);
    if (display) {
        XCloseDisplay(display);
        return true;
    }
    if (why) {
        const QByteArray name = qgetenv("DISPLAY");
        *why = name.isEmpty() ? Terminal::translate("AppEntry", "DISPLAY is not set")
                              : Terminal::translate("AppEntry", "cannot open X display \"%1\"")
                                    .arg(QString::fromLocal8Bit(name));
    }
    return false;
}

bool XftDpiIsSet()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const char* resources = XResourceManagerString(display);
    const bool set = resources && QByteArray(resources).contains("Xft.dpi:");
    XCloseDisplay(display);
    return set;
}

void FollowTheDesktopScale()
{
    // The panel, its fonts and boxes grow with the desktop's scale (Xft.dpi,
    // QT_SCALE_FACTOR, per-screen factors), as they are, without rounding
    // 150 % up to 200 %; pictures come from their 2x files.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // Without Xft.dpi Qt would scale by the monitor's physical DPI, which X
    // servers report as anything from 93 to 100 and beyond: a 104 % panel on
    // a desktop that set no scale. Desktops that scale set Xft.dpi.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform.startsWith("xcb")) && !qEnvironmentVariableIsSet("QT_FONT_DPI") &&
        !XftDpiIsSet())
        qputenv("QT_FONT_DPI", "96");
}

void UseXcbOnWayland()
{
    // The panel's fixed position, frameless window and drag need X11
    // semantics; on Wayland it runs through Xwayland unless the user chose.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

static std::unique_ptr<ThreadResult<FamilyChoice>> StartChoosingDisplayFamily(std::optional<DisplayFamily> forced)
{
    // The probes run in parallel with the rest of the start-up; each is
    // bounded, and none starts a process.
    const QProcessEnvironment env = SessionEnvironment::Unshared(SessionEnvironment::Get());
    return std::make_unique<ThreadResult<FamilyChoice>>([env, forced] { return ChooseDisplayFamily(env, forced); });
}

QString SettingsFilePathFor(const CommandLineOptions& options)
{
    // Absolute, so that nothing depends on the working directory later.
    return options.configFile.isEmpty() ? StandardSettingsFilePath()
                                        : QFileInfo(options.configFile).absoluteFilePath();
}

void ChooseSettingsFile(const CommandLineOptions& options)
{
    const QString path = SettingsFilePathFor(options);
    if (options.configFile.isEmpty())
        AdoptLegacySettingsFile(path, QDir::current().filePath(QString::fromLatin1(kConfigFileName)));
    SetSettingsFilePath(path);
}

// Says once which administrator's settings apply, and which keys they lock,
// or why the file that should apply cannot be read.
void ReportSystemSettings()
{
    const SystemSettings system = SystemSettings::ForThisProcess();
    if (system.path().isEmpty())
        return;
    QString text;
    if (!system.problem().isEmpty())
        text = Terminal::translate("AppEntry", "kvzelmo: the administrator's settings %1 cannot be read (%2); "
                                               "their values and locks do not apply")
                   .arg(system.path(), system.problem());
    else if (system.lockedKeys().isEmpty())
        text = Terminal::translate("AppEntry", "kvzelmo: administrator's settings: %1").arg(system.path());
    else
        text = Terminal::translate("AppEntry", "kvzelmo: administrator's settings: %1, locked: %2")
                   .arg(system.path(), system.lockedKeys().join(QStringLiteral(";")));
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

int RunKvZelmo(int argc, char** argv)
{
    // Before the program sets anything for itself: the tools it runs get this.
    SessionEnvironment::Capture();
    SessionEnvironment::KeepBusFromAutolaunching();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Before anything else: help, version and a mistyped option need no display.
    const ParsedCommandLine command = ParseCommandLine(arguments);
    if (command.action == ParsedCommandLine::Action::ShowText) {
        std::fputs(command.text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (command.action == ParsedCommandLine::Action::UsageError) {
        std::fputs(command.text.toLocal8Bit().constData(), stderr);
        return 2;
    }
    if (command.options.client) {
        // A client of the running instance: no display, no window.
        QCoreApplication app(argc, argv);
        InstallUiLanguage(QLocale::system());
        return RunBusClient(*command.options.client);
    }
    if (command.options.check) {
        // Looks at the file the program would use, without copying anything there.
        SetSettingsFilePath(SettingsFilePathFor(command.options));
        return RunSystemCheck(argc, argv, command.options.ports, command.options.backend, command.options.json);
    }

    UseXcbOnWayland();
    // Qt aborts when it cannot reach the X server; say why and leave instead.
    QString why;
    if (!DisplayUsable(&why)) {
        const QString text =
            Terminal::translate("AppEntry", "kvzelmo: %1; a running X11 desktop (or Xwayland in a Wayland session) is needed.");
        std::fprintf(stderr, "%s\n", qPrintable(text.arg(why)));
        return 1;
    }

    // The panel draws no OpenGL; without this Qt's xcb plugin loads the GL
    // driver just to pick visuals, more than doubling resident memory.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

    FollowTheDesktopScale();
    QApplication app(argc, argv);
    InstallUiLanguage(QLocale::system());
    // Qt reads the GL setting only when it makes the first window, so the
    // process keeps it; the browser gets the session's environment instead.
    SessionUrlOpener urlOpener;

    // A second start brings the running panel forward and leaves at once.
    PanelInstance instance;
    if (instance.ClaimOrActivate() != PanelInstance::Claim::Primary)
        return 0;

    // Qt's D-Bus (GNOME's probe) needs the application object.
    const std::unique_ptr<ThreadResult<FamilyChoice>> familyChoice = StartChoosingDisplayFamily(command.options.backend);

    TerminationSignals terminationSignals(&app);
    ChooseSettingsFile(command.options);
    ReportSystemSettings();

    const FamilyChoice family = familyChoice->Get();
    SetCurrentDisplayBackend(MakeDisplayBackend(family.family, SessionEnvironment::Get()));
    if (family.family != DisplayFamily::X11 || family.forced || !family.recognised)
        std::fprintf(stderr, "kvzelmo: monitors turned through %s (%s)\n", qPrintable(FamilyName(family.family)),
                     qPrintable(family.note));
    if (!family.recognised)
        std::fprintf(stderr, "kvzelmo: %s\n", qPrintable(UnknownCompositorMessage(SessionEnvironment::Get())));

    pgHomeWindow = new KVHomeWindow(nullptr);
    pgHomeWindow->setWatchedPorts(command.options.ports);
    ApplyHomeWindowStyle(pgHomeWindow);

    if (DesktopBusService* service = instance.busService())
        service->SetWindow(pgHomeWindow);
    QObject::connect(&instance, &PanelInstance::activationRequested, pgHomeWindow, &KVHomeWindow::showPanel);
    // A second start during start-up asked for the panel too.
    if (!pgHomeWindow->IsHiddenAtStart() || instance.activationPending())
        pgHomeWindow->show();
    ReturnStartUpMemoryLater(&app);

    const int result = app.exec();

    if (DesktopBusService* service = instance.busService())
        service->SetWindow(nullptr);
    delete pgHomeWindow;
    pgHomeWindow = nullptr;
    return result;
}
