// The environment the desktop session gave the program, kept before the
// program sets anything for itself (QT_QPA_PLATFORM=xcb on Wayland,
// QT_XCB_GL_INTEGRATION=none). Child processes get this one, so that tools
// and the browser run as the session would run them.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace SessionEnvironment {

// Takes the snapshot; the first call wins. Call before any qputenv.
void Capture();
// The snapshot, or the current environment when none was taken.
QProcessEnvironment Get();
// Puts the process environment back to the snapshot for the variables the
// program set for itself, once Qt has read them (after QApplication is
// built), so that children that inherit it directly (xdg-open) are clean.
void RestoreInProcess();

// The session bus of `env`: DBUS_SESSION_BUS_ADDRESS, else the per-user bus
// socket in XDG_RUNTIME_DIR when one exists; empty when there is no bus.
// Never an "autolaunch:" address: nothing may start a bus of its own.
QString BusAddress(const QProcessEnvironment& env);

// `env` as a child tool gets it: with the session bus when there is one,
// and otherwise with the bus disabled, so that a D-Bus client among the
// tools (kscreen-doctor) cannot autolaunch a bus that outlives the program.
QProcessEnvironment ForChild(QProcessEnvironment env);

}  // namespace SessionEnvironment
