// The environment the desktop session gave the program, kept before the
// program sets anything for itself (QT_QPA_PLATFORM=xcb on Wayland,
// QT_XCB_GL_INTEGRATION=none). Those settings stay in the process for as
// long as it runs (Qt reads the GL one only when it makes the first
// window); every child gets this snapshot instead, so that tools and the
// browser run as the session would run them.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace SessionEnvironment {

// Takes the snapshot; the first call wins. Call before any qputenv.
void Capture();
// The snapshot, or the current environment when none was taken.
QProcessEnvironment Get();

// A copy of `env` that shares nothing with it, for a thread of its own:
// copies of a QProcessEnvironment share one lazily filled name cache.
QProcessEnvironment Unshared(const QProcessEnvironment& env);

// The session bus of `env`: DBUS_SESSION_BUS_ADDRESS, else the per-user bus
// socket in XDG_RUNTIME_DIR when one exists; empty when there is no bus.
// Never an "autolaunch:" address: nothing may start a bus of its own.
QString BusAddress(const QProcessEnvironment& env);

// `env` as a child tool gets it: with the session bus when there is one,
// and otherwise with the bus disabled, so that a D-Bus client among the
// tools (kscreen-doctor) cannot autolaunch a bus that outlives the program.
QProcessEnvironment ForChild(QProcessEnvironment env);

// Without a session bus, Qt's own D-Bus users in this process (the tray,
// accessibility) would autolaunch one that outlives the program: the bus is
// disabled for the process instead. Call after Capture, before QApplication.
void KeepBusFromAutolaunching();

}  // namespace SessionEnvironment
