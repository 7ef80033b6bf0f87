#include "display/tool_run.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <memory>

#include "display/session_environment.h"

namespace {

constexpr int kSliceMs = 20;
constexpr int kKillWaitMs = 1000;

// Where QProcess would look for it: PATH, unless the name is a path.
bool Installed(const QString& program) {
    return program.contains(QLatin1Char('/')) ? QFileInfo(program).isExecutable()
                                              : !QStandardPaths::findExecutable(program).isEmpty();
}

QString FirstLine(const QByteArray& text) {
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return QString::fromLocal8Bit(trimmed).simplified();
    }
    return QString();
}

}  // namespace

ToolOutcome RunTool(const ToolRun& run) {
    ToolOutcome outcome;
    outcome.result.tool = run.program;
    // A missing tool is said without a fork: the child of a failed exec
    // would only exit again (and a multi-threaded parent's fork is not free).
    const auto missing = [&run] {
        ToolOutcome notFound;
        notFound.result = DisplayCallResult::Failure(QStringLiteral("%1 not found").arg(run.program),
                                                     DisplayCallResult::Kind::ToolMissing);
        notFound.result.tool = run.program;
        return notFound;
    };
    if (!Installed(run.program))
        return missing();
    auto tool = std::make_unique<QProcess>();
    tool->setProcessEnvironment(
        SessionEnvironment::ForChild(run.environment.isEmpty() ? SessionEnvironment::Get() : run.environment));
    if (!run.readOutput)
        tool->setStandardOutputFile(QProcess::nullDevice());
    tool->start(run.program, run.arguments, QIODevice::ReadWrite);
    // One deadline for starting and running: neither part adds a wait of its
    // own. Waits come in short slices so that cancelling is quick.
    const QDeadlineTimer deadline(run.timeoutMs);
    const auto cancelled = [&run] { return run.cancel && run.cancel->load(); };
    while (tool->state() == QProcess::Starting && !deadline.hasExpired() && !cancelled())
        tool->waitForStarted(kSliceMs);
    if (tool->state() == QProcess::NotRunning && tool->error() == QProcess::FailedToStart)
        return missing();
    if (tool->state() == QProcess::Running)
        tool->closeWriteChannel();
    while (tool->state() == QProcess::Running && !deadline.hasExpired() && !cancelled())
        tool->waitForFinished(kSliceMs);
    if (tool->state() != QProcess::NotRunning) {
        const bool wasCancelled = cancelled();
        outcome.result = DisplayCallResult::Failure(
            wasCancelled ? QStringLiteral("%1 was stopped").arg(run.program)
                         : QStringLiteral("%1 did not finish within %2 s").arg(run.program).arg(run.timeoutMs / 1000.0),
            wasCancelled ? DisplayCallResult::Kind::Cancelled : DisplayCallResult::Kind::TimedOut);
        outcome.result.tool = run.program;
        // Nothing may outlive the call: a hung tool is ended.
        tool->kill();
        if (!tool->waitForFinished(kKillWaitMs)) {
            // Not even SIGKILL ended it yet (stuck in the kernel). Destroying
            // the QProcess would wait up to 30 s more; leave it behind instead.
            (void)tool.release();
        }
        return outcome;
    }
    if (run.readOutput)
        outcome.output = tool->readAllStandardOutput();
    if (tool->exitStatus() != QProcess::NormalExit || tool->exitCode() != 0) {
        QString why = tool->exitStatus() != QProcess::NormalExit
                          ? QStringLiteral("%1 crashed").arg(run.program)
                          : QStringLiteral("%1 exited with status %2").arg(run.program).arg(tool->exitCode());
        const QString line = FirstLine(tool->readAllStandardError());
        if (!line.isEmpty())
            why += QStringLiteral(": ") + line;
        outcome.result = DisplayCallResult::Failure(why, DisplayCallResult::Kind::ToolFailed);
        outcome.result.exitStatus = tool->exitStatus() == QProcess::NormalExit ? tool->exitCode() : -1;
        outcome.result.firstErrorLine = line;
        outcome.result.tool = run.program;
    }
    return outcome;
}
