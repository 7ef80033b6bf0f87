#include "input/touch_input.h"

#include <QGuiApplication>

#include "input/x11_touch_input.h"

bool IsWaylandSession()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    // An X11 client under Xwayland still sees the compositor's session.
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland");
}

std::unique_ptr<TouchInput> CreateTouchInput(QString* why)
{
    if (IsWaylandSession()) {
        if (why)
            *why = QStringLiteral("Wayland session: the compositor maps touch and pen input");
        return nullptr;
    }
    return X11TouchInput::Open(why);
}
