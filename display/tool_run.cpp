#include "display/tool_run.h"

#include <QProcess>

#include "display/session_environment.h"

namespace {

constexpr int kSliceMs = 20;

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
    QProcess tool;
    tool.setProcessEnvironment(run.environment.isEmpty() ? SessionEnvironment::Get() : run.environment);
    if (!run.readOutput)
        tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(run.program, run.arguments, QIODevice::ReadWrite);
    if (!tool.waitForStarted()) {
        tool.waitForFinished(100);  // lets a failed start settle before the object goes
        outcome.result = DisplayCallResult::Failure(QStringLiteral("%1 not found").arg(run.program),
                                                    DisplayCallResult::Kind::ToolMissing);
        outcome.result.tool = run.program;
        return outcome;
    }
    tool.closeWriteChannel();
    bool finished = false;
    bool cancelled = false;
    for (int waited = 0; !finished && waited < run.timeoutMs; waited += kSliceMs) {
        if (run.cancel && run.cancel->load()) {
            cancelled = true;
            break;
        }
        finished = tool.waitForFinished(kSliceMs);
    }
    if (!finished) {
        // Nothing may outlive the call: a hung tool is ended.
        tool.kill();
        tool.waitForFinished(-1);
        outcome.result = DisplayCallResult::Failure(
            cancelled ? QStringLiteral("%1 was stopped").arg(run.program)
                      : QStringLiteral("%1 did not finish within %2 s").arg(run.program).arg(run.timeoutMs / 1000),
            cancelled ? DisplayCallResult::Kind::Cancelled : DisplayCallResult::Kind::TimedOut);
        outcome.result.tool = run.program;
        return outcome;
    }
    if (run.readOutput)
        outcome.output = tool.readAllStandardOutput();
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        QString why = tool.exitStatus() != QProcess::NormalExit
                          ? QStringLiteral("%1 crashed").arg(run.program)
                          : QStringLiteral("%1 exited with status %2").arg(run.program).arg(tool.exitCode());
        const QString line = FirstLine(tool.readAllStandardError());
        if (!line.isEmpty())
            why += QStringLiteral(": ") + line;
        outcome.result = DisplayCallResult::Failure(why, DisplayCallResult::Kind::ToolFailed);
        outcome.result.exitStatus = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        outcome.result.firstErrorLine = line;
        outcome.result.tool = run.program;
    }
    return outcome;
}
