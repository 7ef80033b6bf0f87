// Starting and ending the child processes the tests need (servers, buses,
// mocks), so that none outlives the test process.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace kvtest {

// Starts `args` (the first an absolute path) with exactly `env`, standard
// input from /dev/null and both outputs appended to `logPath`. The child
// gets SIGTERM when the test process dies. -1 when it cannot fork.
pid_t SpawnChild(const QStringList& args, const QProcessEnvironment& env, const QString& logPath);

// SIGTERM, then SIGKILL once `graceMs` have passed; reaps the child and
// sets `pid` to -1. Does nothing for pid <= 0.
void StopChild(pid_t& pid, int graceMs = 5000);

}  // namespace kvtest
