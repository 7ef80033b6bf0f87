#include "display/x11_display_backend.h"

#include "display/layout_change.h"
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

QStringList X11DisplayBackend::TurnArguments(const LayoutChange& change) {
    QStringList arguments{QStringLiteral("--output"), change.output, QStringLiteral("--rotate"),
                          RotationWord(change.rotation)};
    for (const LayoutChange::Move& move : change.moves) {
        if (move.output != change.output)
            arguments << QStringLiteral("--output") << move.output;
        arguments << QStringLiteral("--pos")
                  << QStringLiteral("%1x%2").arg(move.position.x()).arg(move.position.y());
    }
    return arguments;
}

DisplayCallResult X11DisplayBackend::rotate(const QString& output, DisplayRotation rotation,
                                            const std::atomic<bool>* cancel, int timeoutMs) {
    ToolRun run;
    run.program = QStringLiteral("xrandr");
    // One call turns the monitor and moves the others, so the desk never
    // shows a gap or an overlap in between.
    run.arguments = TurnArguments(ChangeForTurn(ActiveMonitors(), output, rotation));
    run.timeoutMs = timeoutMs > 0 ? timeoutMs : kXrandrTimeoutMs;
    run.cancel = cancel;
    return RunTool(run).result;
}
