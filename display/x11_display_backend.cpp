/*
 * Lists X11 monitors through the shared XCB connection, and turns one monitor with a single xrandr
 * run. That run's arguments carry the rotation and the new positions of the monitors that move.
 */
#include "display/x11_display_backend.h"

#include "display/display_rotation.h"
#include "display/layout_change.h"
#include "display/tool_run.h"
#include "display/x11_monitor_connection.h"

#include <QRegularExpression>

DisplayMonitorList X11DisplayBackend::ActiveMonitors(QString* why) {
    DisplayMonitorList result;
    // why is written only when the listing fails and the caller asked for it; the list is empty
    // then.
    if (!X11MonitorConnection::Shared().list(&result) && why) {
        const QString name = qEnvironmentVariable("DISPLAY");
        *why = name.isEmpty() ? QStringLiteral("no X display (DISPLAY is not set)")
                              : QStringLiteral("cannot open X display \"%1\", or it has no RandR 1.5 monitors").arg(name);
    }
    return result;
}

bool X11DisplayBackend::IsXwaylandOutput(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^XWAYLAND\\d+$"));
    return pattern.match(name).hasMatch();
}

int X11DisplayBackend::ActiveMonitorCount() { return ActiveMonitors().size(); }

DisplayCallResult X11DisplayBackend::listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>*) {
    QString why;
    *monitors = ActiveMonitors(&why);
    // Failure is judged by why alone, as the listing reports nothing else; cancel goes unused
    // because no tool runs here.
    if (!why.isEmpty()) return DisplayCallResult::Failure(why);
    return DisplayCallResult{};  // (Xlib defines Success as a macro)
}

QStringList X11DisplayBackend::TurnArguments(const LayoutChange& change) {
    QStringList arguments{QStringLiteral("--output"), change.output, QStringLiteral("--rotate"),
                          RotationWord(change.rotation)};
    // For a turn of HDMI-1 to left whose moves are HDMI-1 to 0,0 and DP-1 to 1080,0, the arguments
    // are --output HDMI-1 --rotate left --pos 0x0 --output DP-1 --pos 1080x0.
    for (const LayoutChange::Move& move : change.moves) {
        if (move.output != change.output)
            arguments << QStringLiteral("--output") << move.output;
        arguments << QStringLiteral("--pos")
                  << QStringLiteral("%1x%2").arg(move.position.x()).arg(move.position.y());
    }
    return arguments;
}

bool X11DisplayBackend::listMonitorsAhead(DisplayMonitorList* monitors) {
    return X11MonitorConnection::Shared().listAhead(monitors);
}

DisplayCallResult X11DisplayBackend::rotate(const QString& output, DisplayRotation rotation,
                                            const std::atomic<bool>* cancel, int timeoutMs) {
    // The monitors are listed afresh for each turn so the moves come from the current layout; the
    // tool gets the default session environment.
    ToolRun run;
    run.program = FamilyTool(DisplayFamily::X11);
    // One call turns the monitor and moves the others, so the desk never
    // shows a gap or an overlap in between.
    run.arguments = TurnArguments(ChangeForTurn(ActiveMonitors(), output, rotation));
    // xrandr itself gives up on a dead server long before its bound.
    run.timeoutMs = timeoutMs > 0 ? timeoutMs : FamilyInfo(DisplayFamily::X11).turnTimeoutMs;
    run.cancel = cancel;
    return RunTool(run).result;
}
