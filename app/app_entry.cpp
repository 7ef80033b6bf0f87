#include "app/app_entry.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "app/start_up_memory.h"
#include "app/system_check.h"
#include "app/termination_signals.h"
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

int RunKvZelmo(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0)
            return RunSystemCheck(argc, argv);
    }

    // Qt aborts when it cannot reach the X server; say why and leave instead.
    QString why;
    if (!DisplayUsable(&why)) {
        std::fprintf(stderr, "kvzelmo: %s; a running X11 desktop is needed.\n", qPrintable(why));
        return 1;
    }

    // The panel draws no OpenGL; without this Qt's xcb plugin loads the GL
    // driver just to pick visuals, more than doubling resident memory.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

    QApplication app(argc, argv);

    SingleInstance instance(QStringLiteral("kvzelmoInstance"));
    if (!instance.Acquire())
        return 0;

    TerminationSignals terminationSignals(&app);

    pgHomeWindow = new KVHomeWindow(nullptr);
    ApplyHomeWindowStyle(pgHomeWindow);
    if (!pgHomeWindow->IsHiddenAtStart())
        pgHomeWindow->show();
    ReturnStartUpMemoryLater(&app);

    const int result = app.exec();

    delete pgHomeWindow;
    pgHomeWindow = nullptr;
    instance.Release();
    return result;
}
