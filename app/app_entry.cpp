#include "app/app_entry.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <optional>
#include <cstring>

#include "app/system_check.h"
#include "app/termination_signals.h"
#include "display/backend_choice.h"
#include "display/display_backend.h"
#include "display/session_environment.h"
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
        *why = name.isEmpty() ? QStringLiteral("DISPLAY is not set")
                              : QStringLiteral("cannot open X display \"%1\"").arg(QString::fromLocal8Bit(name));
    }
    return false;
}

bool ParseBackendOption(int argc, char** argv, std::optional<DisplayFamily>* family, QString* error)
{
    const QString option = QStringLiteral("--backend");
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QString value;
        if (arg == option) {
            if (i + 1 >= argc) {
                *error = QStringLiteral("--backend needs a value: %1").arg(SupportedFamilyNames());
                return false;
            }
            value = QString::fromLocal8Bit(argv[++i]);
        } else if (arg.startsWith(option + QLatin1Char('='))) {
            value = arg.mid(option.size() + 1);
        } else {
            continue;
        }
        *family = FamilyFromName(value);
        if (!*family) {
            *error = QStringLiteral("unknown --backend \"%1\"; choose one of %2").arg(value, SupportedFamilyNames());
            return false;
        }
    }
    return true;
}

void UseXcbOnWayland()
{
    // The panel's fixed position, frameless window and drag need X11
    // semantics; on Wayland it runs through Xwayland unless the user chose.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

FamilyChoice ChooseDisplayBackend(std::optional<DisplayFamily> forced)
{
    const QProcessEnvironment env = SessionEnvironment::Get();
    const FamilyChoice choice =
        ChooseDisplayFamily(env, forced, [&env](DisplayFamily family) { return FamilyAnswers(family, env); });
    SetCurrentDisplayBackend(MakeDisplayBackend(choice.family, env));
    return choice;
}

int RunKvZelmo(int argc, char** argv)
{
    // Before the program sets anything for itself: the tools it runs get this.
    SessionEnvironment::Capture();

    std::optional<DisplayFamily> forcedFamily;
    QString optionError;
    if (!ParseBackendOption(argc, argv, &forcedFamily, &optionError)) {
        std::fprintf(stderr, "kvzelmo: %s\n", qPrintable(optionError));
        return 2;
    }

    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            return RunSystemCheck(argc, argv);
    }

    UseXcbOnWayland();
    // Qt aborts when it cannot reach the X server; say why and leave instead.
    QString why;
    if (!DisplayUsable(&why)) {
        std::fprintf(stderr, "kvzelmo: %s; a running X11 desktop (or Xwayland in a Wayland session) is needed.\n",
                     qPrintable(why));
        return 1;
    }

    // The panel draws no OpenGL; without this Qt's xcb plugin loads the GL
    // driver just to pick visuals, more than doubling resident memory.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

    QApplication app(argc, argv);
    // Qt has read its settings; children started without an explicit
    // environment (the browser) must not inherit them.
    SessionEnvironment::RestoreInProcess();

    SingleInstance instance(QStringLiteral("kvzelmoInstance"));
    if (!instance.Acquire())
        return 0;

    const FamilyChoice family = ChooseDisplayBackend(forcedFamily);
    if (family.family != DisplayFamily::X11 || family.forced || !family.recognised)
        std::fprintf(stderr, "kvzelmo: monitors turned through %s (%s)\n", qPrintable(FamilyName(family.family)),
                     qPrintable(family.note));
    if (!family.recognised)
        std::fprintf(stderr, "kvzelmo: %s\n", qPrintable(UnknownCompositorMessage(SessionEnvironment::Get())));

    TerminationSignals terminationSignals(&app);

    pgHomeWindow = new KVHomeWindow(nullptr);
    ApplyHomeWindowStyle(pgHomeWindow);

    if (!pgHomeWindow->IsHiddenAtStart())
        pgHomeWindow->show();

    const int result = app.exec();

    delete pgHomeWindow;
    pgHomeWindow = nullptr;
    instance.Release();
    return result;
}
