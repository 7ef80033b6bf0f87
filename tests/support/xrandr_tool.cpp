/*
 * Wraps the xrandr command for tests. Each call starts xrandr as a child process, with DISPLAY
 * pointed at the given server, and turns the outcome into an exit code or a rotation name.
 * EnableDummyOutput and DisableOutput go through RunXrandr, while NestedRotation runs its own
 * query and parses the report.
 */
#include "xrandr_tool.h"

#include <QProcess>
#include <QRegularExpression>

namespace kvtest {

int RunXrandr(const QString& display, const QStringList& args, QString* output) {
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    proc.setProcessEnvironment(env);
    // Merged channels put stderr into the same stream, so *output shows error text interleaved
    // with normal output.
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start("xrandr", args, QIODevice::ReadOnly);
    // The && stops early, so a program that never starts is never waited on. Both that case and
    // one running past 10 s count as unfinished.
    const bool finished = proc.waitForStarted(10000) && proc.waitForFinished(10000);
    // Read even on failure, so the caller sees whatever partial text the tool printed before it
    // hung.
    if (output) *output = QString::fromLocal8Bit(proc.readAll());
    if (!finished) {
        proc.kill();
        // Killed and then briefly reaped, so a hung xrandr does not outlive the call.
        proc.waitForFinished(1000);
        return -1;
    }
    // A crash reports -1 rather than an exit code that carries no meaning after a signal.
    return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
}

bool EnableDummyOutput(const QString& display, int output, int rightOf, const QString& mode) {
    const QString name = QStringLiteral("DUMMY%1").arg(output);
    // Adding a mode the output already has fails harmlessly; only the switch counts.
    RunXrandr(display, {"--addmode", name, mode});
    // For example, output 2 and rightOf 1 give "--output DUMMY2 --mode 1920x1080 --right-of
    // DUMMY1". Only this call's exit code decides the result.
    return RunXrandr(display, {"--output", name, "--mode", mode, "--right-of", QStringLiteral("DUMMY%1").arg(rightOf)}) == 0;
}

bool DisableOutput(const QString& display, const QString& output) {
    return RunXrandr(display, {"--output", output, "--off"}) == 0;
}

QString NestedRotation(const QString& display) {
    QProcess query;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    query.setProcessEnvironment(env);
    query.start("/usr/bin/xrandr", {"--query"});
    if (!query.waitForFinished(5000))
        return "no answer";
    const QRegularExpression line("^default connected[^(]*?(normal|left|inverted|right)? \\(",
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(query.readAllStandardOutput()));
    if (!match.hasMatch())
        return "no output line";
    return match.captured(1).isEmpty() ? QString("normal") : match.captured(1);
}

}  // namespace kvtest
