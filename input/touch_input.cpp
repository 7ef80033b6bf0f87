#include "input/touch_input.h"

#include "display/surroundings.h"
#include "input/ui_language.h"
#include "input/x11_touch_input.h"

std::unique_ptr<TouchInput> CreateTouchInput(QString* why)
{
    // The compositor maps input devices there; Xwayland's are stand-ins.
    if (IsWaylandSession()) {
        if (why)
            *why = Terminal::translate("TouchCheck", "Wayland session: the compositor maps touch and pen input");
        return nullptr;
    }
    return X11TouchInput::Open(why);
}
