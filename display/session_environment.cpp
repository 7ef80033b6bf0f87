#include "display/session_environment.h"

#include <mutex>

namespace {

std::mutex gMutex;
bool gCaptured = false;
QProcessEnvironment gSnapshot;

}  // namespace

namespace SessionEnvironment {

void Capture() {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gCaptured)
        return;
    gSnapshot = QProcessEnvironment::systemEnvironment();
    gCaptured = true;
}

QProcessEnvironment Get() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gCaptured ? gSnapshot : QProcessEnvironment::systemEnvironment();
}

}  // namespace SessionEnvironment
