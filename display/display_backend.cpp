/*
 * Keeps the program's one display backend behind a mutex. The getter makes an X11 backend on first
 * use and hands out shared owners, so replacing the backend never frees one still in use.
 */
#include "display/display_backend.h"

#include <mutex>

#include "display/x11_display_backend.h"

namespace {

std::mutex gBackendMutex;
std::shared_ptr<DisplayBackend> gBackend;

}  // namespace

std::shared_ptr<DisplayBackend> CurrentDisplayBackend() {
    std::lock_guard<std::mutex> lock(gBackendMutex);
    if (!gBackend)
        gBackend = std::make_shared<X11DisplayBackend>();
    return gBackend;
}

void SetCurrentDisplayBackend(std::shared_ptr<DisplayBackend> backend) {
    std::lock_guard<std::mutex> lock(gBackendMutex);
    gBackend = std::move(backend);
}
