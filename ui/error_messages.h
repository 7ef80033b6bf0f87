// The messages the panel shows in red under its title band, each under its
// own code, and the texts that go with them. Every text lives in the one
// table of error_messages.cpp, marked for translation in the "KVHomeWindow"
// context.
#pragma once

#include <QString>

#include "display/desktop_family.h"

enum ErrorMessageCode : int {
    kNoSensorFoundCode = 1,        // no sensor registered yet
    kConfigWriteErrorCode = 13,    // the settings file did not take a write
    kPortNoPermissionCode = 20,    // %1 ports: open() said EACCES or EPERM
    kPortBusyCode = 21,            // %1 ports: open() said EBUSY
    kPortOpenFailedCode = 22,      // %1 port, %2 the system's reason
    kBrlttyCode = 23,              // brltty may have taken the CH340 adapter
    kNoSensorAnswersCode = 24,     // %1 ports: no identity within 20 s
    // The desktop's tool: 30 to 32 for xrandr (X11), 33 to 35 for the
    // Wayland families' tools (wlr-randr, kscreen-doctor). Texts below.
    kXrandrMissingCode = 30,       // %1 tool, not on PATH; %2 its package
    kXrandrFailedCode = 31,        // %1 tool, %2 exit status, %3 first line of its standard error
    kXrandrTimedOutCode = 32,      // %1 tool did not end within %2 seconds
    kDisplayToolMissingCode = 33,  // as 30
    kDisplayToolFailedCode = 34,   // as 31
    kDisplayToolTimedOutCode = 35, // %1 tool did not end in time
    kDisplayCallFailedCode = 36,   // %1 why Mutter's D-Bus call failed
    kDisplayListFailedCode = 37,   // %1 why the monitors could not be listed
    kWaylandSessionCode = 40,      // a Wayland session none of the supported families answers for
    kTouchMappingFailedCode = 50,  // %1 touch or pen devices whose matrix could not be set
};

// The message text for `code`, translated, with its %1 and %2 still to fill;
// empty for an unknown code.
QString ErrorMessageText(int code);

// The log line's words for a message that went away ("%1" is its text).
QString ErrorClearedText();

// The codes of a desktop family's tool messages, and their texts filled in
// from the family table (tool, package, xrandr's time bound).
struct ToolMessageCodes {
    int missing, failed, timedOut;
};
ToolMessageCodes ToolMessageCodesFor(DisplayFamily family);
QString ToolMissingText(DisplayFamily family);
QString ToolFailedText(DisplayFamily family, int exitStatus, const QString& firstErrorLine);
QString ToolTimedOutText(DisplayFamily family);
