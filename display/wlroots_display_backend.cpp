/*
 * Turns wlr-randr's text listing into DisplayMonitor entries, and runs wlr-randr through RunTool,
 * with the backend's environment, to list or turn outputs. ParseListing opens one Parsed record
 * per header line and fills it from the indented lines below. It then converts the enabled outputs
 * that have a current mode into monitors in logical coordinates and sorts them by position.
 */
#include "display/wlroots_display_backend.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "display/display_rotation.h"
#include "display/tool_run.h"

namespace {

const DesktopFamily& Wlroots() { return FamilyInfo(DisplayFamily::Wlroots); }

// These defaults apply to whatever a listing leaves out: enabled, no turn, scale 1.
struct Parsed {
    QString name;
    bool enabled = true;
    QSize mode;
    QPoint position;
    QString transform = QStringLiteral("normal");
    double scale = 1.0;
};

DisplayMonitor ToMonitor(const Parsed& p) {
    DisplayMonitor monitor;
    monitor.name = p.name;
    // Flipped transforms have no rotation of ours; treat them by their turn.
    QString turn = p.transform;
    // "flipped-270" becomes "270" and a bare "flipped" becomes "normal"; anything still unknown
    // falls back to Normal.
    turn.remove(QStringLiteral("flipped-"));
    if (turn == QLatin1String("flipped"))
        turn = QStringLiteral("normal");
    monitor.rotation = RotationFromWaylandTransform(turn).value_or(DisplayRotation::Normal);
    QSize size = p.mode;
    if (IsSideways(monitor.rotation))
        size.transpose();
    const double scale = p.scale > 0 ? p.scale : 1.0;
    // The logical size is the mode, turned, divided by the scale: 3840x2160 with transform 90 and
    // scale 2 becomes 2160x3840, then 1080x1920.
    monitor.geometry = QRect(p.position, QSize(int(std::lround(size.width() / scale)),
                                               int(std::lround(size.height() / scale))));
    return monitor;
}

}  // namespace

void SortByPosition(DisplayMonitorList& monitors) {
    std::stable_sort(monitors.begin(), monitors.end(), [](const DisplayMonitor& a, const DisplayMonitor& b) {
        if (a.geometry.x() != b.geometry.x())
            return a.geometry.x() < b.geometry.x();
        if (a.geometry.y() != b.geometry.y())
            return a.geometry.y() < b.geometry.y();
        // Ties in position fall back to the name: outputs at 1920,0 and 0,0 sort by x, and two at
        // 0,0 sort by name.
        return a.name < b.name;
    });
}

DisplayMonitorList WlrootsDisplayBackend::ParseListing(const QByteArray& text) {
    static const QRegularExpression header(QStringLiteral("^(\\S+)"));
    // Only the mode line marked current sets the size; other mode lines match no pattern and are
    // ignored.
    static const QRegularExpression mode(QStringLiteral("^\\s+(\\d+)x(\\d+) px,.*current"));
    static const QRegularExpression field(QStringLiteral("^\\s+(Enabled|Position|Transform|Scale):\\s*(\\S+)"));
    QVector<Parsed> outputs;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        QRegularExpressionMatch m;
        // A line starting with a non-space opens a new output; indented lines before the first
        // header are skipped.
        if ((m = header.match(line)).hasMatch()) {
            outputs.push_back(Parsed{});
            outputs.back().name = m.captured(1);
        } else if (outputs.isEmpty()) {
            continue;
        } else if ((m = mode.match(line)).hasMatch()) {
            outputs.back().mode = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        } else if ((m = field.match(line)).hasMatch()) {
            Parsed& p = outputs.back();
            const QString key = m.captured(1), value = m.captured(2);
            if (key == QLatin1String("Enabled"))
                p.enabled = value == QLatin1String("yes");
            else if (key == QLatin1String("Position")) {
                const QStringList xy = value.split(QLatin1Char(','));
                if (xy.size() == 2)
                    p.position = QPoint(xy[0].toInt(), xy[1].toInt());
            } else if (key == QLatin1String("Transform"))
                p.transform = value;
            else
                p.scale = value.toDouble();
        }
    }
    DisplayMonitorList monitors;
    for (const Parsed& p : outputs)
        if (p.enabled && p.mode.isValid())
            monitors.push_back(ToMonitor(p));
    SortByPosition(monitors);
    return monitors;
}

DisplayCallResult WlrootsDisplayBackend::listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>* cancel) {
    ToolRun run;
    run.program = QString::fromLatin1(Wlroots().tool);
    run.timeoutMs = Wlroots().turnTimeoutMs;
    run.cancel = cancel;
    run.environment = environment;
    run.readOutput = true;
    const ToolOutcome outcome = RunTool(run);
    // The list is written only on success, so after a failure the caller's monitors stay as they
    // were.
    if (outcome.result.ok)
        *monitors = ParseListing(outcome.output);
    return outcome.result;
}

DisplayCallResult WlrootsDisplayBackend::rotate(const QString& output, DisplayRotation rotation,
                                                const std::atomic<bool>* cancel, int timeoutMs) {
    ToolRun run;
    run.program = QString::fromLatin1(Wlroots().tool);
    run.arguments = QStringList{QStringLiteral("--output"), output, QStringLiteral("--transform"),
                                WaylandTransformName(rotation)};
    // A timeout of 0 or less means the family's own bound.
    run.timeoutMs = timeoutMs > 0 ? timeoutMs : Wlroots().turnTimeoutMs;
    run.cancel = cancel;
    run.environment = environment;
    return RunTool(run).result;
}
