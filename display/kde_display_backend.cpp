/*
 * Drives KDE Plasma's display settings through kscreen-doctor. listMonitors runs it with -j and
 * turns its JSON into monitors, and rotate runs it with one output.NAME.rotation.WORD argument.
 * Both build their run through doctor, which fills a ToolRun with the family's tool name and turn
 * timeout, the caller's cancel flag and the stored environment, and RunTool then executes it.
 * ParseListing is static and works on text alone, so no process is needed to use it.
 */
#include "display/kde_display_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "display/display_rotation.h"
#include "display/tool_run.h"
#include "display/wlroots_display_backend.h"

namespace {

const DesktopFamily& Kde() { return FamilyInfo(DisplayFamily::Kde); }

}  // namespace

KdeDisplayBackend::KdeDisplayBackend(const QProcessEnvironment& environment, QObject* parent)
    : DisplayBackend(parent), environment(environment) {
    // The parameter shadows the member, so this-> is needed to change the stored copy; every run
    // of the tool takes QT_QPA_PLATFORM=wayland from here.
    this->environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
}

ToolRun KdeDisplayBackend::doctor(const QStringList& arguments, const std::atomic<bool>* cancel) const {
    ToolRun run;
    run.program = QString::fromLatin1(Kde().tool);
    run.arguments = arguments;
    run.timeoutMs = Kde().turnTimeoutMs;
    run.cancel = cancel;
    run.environment = environment;
    return run;
}

bool KdeDisplayBackend::ParseListing(const QByteArray& json, DisplayMonitorList* monitors) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject() || !document.object().value(QStringLiteral("outputs")).isArray())
        return false;
    DisplayMonitorList result;
    for (const QJsonValue& value : document.object().value(QStringLiteral("outputs")).toArray()) {
        const QJsonObject o = value.toObject();
        // An entry that is not an object reads as an empty object, which has no enabled flag, so
        // it is skipped rather than failing the listing.
        if (!o.value(QStringLiteral("enabled")).toBool() || !o.value(QStringLiteral("connected")).toBool())
            continue;
        DisplayMonitor monitor;
        monitor.name = o.value(QStringLiteral("name")).toString();
        // A missing rotation reads as 1, and bits that RotationFromRandrBits does not map fall
        // back to Normal instead of failing the listing.
        monitor.rotation =
            RotationFromRandrBits(o.value(QStringLiteral("rotation")).toInt(1)).value_or(DisplayRotation::Normal);
        const QJsonObject pos = o.value(QStringLiteral("pos")).toObject();
        const QJsonObject size = o.value(QStringLiteral("size")).toObject();  // already turned
        // The JSON size is in device pixels and is divided by the scale to give the logical size:
        // 3840x2160 at scale 2 becomes 1920x1080, with lround for fractional scales. A scale that
        // is missing or not positive counts as 1.
        double scale = o.value(QStringLiteral("scale")).toDouble(1.0);
        if (scale <= 0)
            scale = 1.0;
        monitor.geometry = QRect(pos.value(QStringLiteral("x")).toInt(), pos.value(QStringLiteral("y")).toInt(),
                                 int(std::lround(size.value(QStringLiteral("width")).toInt() / scale)),
                                 int(std::lround(size.value(QStringLiteral("height")).toInt() / scale)));
        result.push_back(monitor);
    }
    // monitors is written only here, so a false return leaves the caller's list unchanged.
    SortByPosition(result);
    *monitors = result;
    return true;
}

DisplayCallResult KdeDisplayBackend::listMonitors(DisplayMonitorList* monitors, const std::atomic<bool>* cancel) {
    ToolRun run = doctor({QStringLiteral("-j")}, cancel);
    run.readOutput = true;
    const ToolOutcome outcome = RunTool(run);
    if (!outcome.result.ok)
        return outcome.result;
    // A run that succeeded but printed something other than the listing JSON still counts as a
    // failure.
    if (!ParseListing(outcome.output, monitors))
        return DisplayCallResult::Failure(QStringLiteral("kscreen-doctor -j gave no output list"));
    return outcome.result;
}

DisplayCallResult KdeDisplayBackend::rotate(const QString& output, DisplayRotation rotation,
                                            const std::atomic<bool>* cancel, int timeoutMs) {
    ToolRun run = doctor({QStringLiteral("output.%1.rotation.%2").arg(output, KScreenRotationWord(rotation))}, cancel);
    // A timeout of zero or less keeps the family's turn timeout that doctor set.
    if (timeoutMs > 0)
        run.timeoutMs = timeoutMs;
    return RunTool(run).result;
}
