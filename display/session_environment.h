// The environment the desktop session gave the program, kept before the
// program sets anything for itself (QT_QPA_PLATFORM=xcb on Wayland,
// QT_XCB_GL_INTEGRATION=none). Those settings stay in the process for as
// long as it runs (Qt reads the GL one only when it makes the first
// window); every child gets this snapshot instead, so that tools and the
// browser run as the session would run them.
#pragma once

#include <QProcessEnvironment>

namespace SessionEnvironment {

// Takes the snapshot; the first call wins. Call before any qputenv.
void Capture();
// The snapshot, or the current environment when none was taken.
QProcessEnvironment Get();

}  // namespace SessionEnvironment
