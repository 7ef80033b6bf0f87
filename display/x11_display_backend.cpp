#include "display/x11_display_backend.h"

#include "display/rotation_names.h"
#include "display/tool_run.h"
#include "display/x11_monitor_connection.h"

namespace {

// xrandr itself gives up on a dead server long before this.
constexpr int kXrandrTimeoutMs = 30000;

}  // namespace

DisplayMonitorList X11DisplayBackend::ActiveMonitors() {
    DisplayMonitorList result;
    X11MonitorConnection::Shared().list(&result);
    return result;
}

int X11DisplayBackend::ActiveMonitorCount() { return ActiveMonitors().size(); }

DisplayCallResult X11DisplayBackend::listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>*) {
    *monitors = ActiveMonitors();
    return DisplayCallResult{};  // (Xlib defines Success as a macro)
}

bool X11DisplayBackend::listMonitorsAhead(DisplayMonitorList* monitors) {
    return X11MonitorConnection::Shared().listAhead(monitors);
}

DisplayCallResult X11DisplayBackend::rotate(const QString& output, DisplayRotation rotation,
                                            const std::atomic<bool>* cancel, int timeoutMs) {
    ToolRun run;
    run.program = QStringLiteral("xrandr");
    run.arguments = QStringList{QStringLiteral("--output"), output, QStringLiteral("--rotate"), RotationWord(rotation)};
    run.timeoutMs = timeoutMs > 0 ? timeoutMs : kXrandrTimeoutMs;
    run.cancel = cancel;
    return RunTool(run).result;
}
