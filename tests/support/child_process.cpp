/*
 * Forks and execs test helpers so that their output is appended to a log file and they get SIGTERM
 * when the test process dies, and stops them with SIGTERM, then SIGKILL. The pid from SpawnChild
 * is meant for StopChild, which reaps it and clears the caller's variable, so a second stop does
 * nothing.
 */
#include "child_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kvtest {

pid_t SpawnChild(const QStringList& args, const QProcessEnvironment& env, const QString& logPath) {
    // Built before fork: the child may only make async-signal-safe calls.
    std::vector<std::string> argStore, envStore;
    for (const QString& arg : args)
        argStore.push_back(arg.toStdString());
    for (const QString& entry : env.toStringList())
        envStore.push_back(entry.toStdString());
    std::vector<char*> argv, envp;
    for (auto& s : argStore)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : envStore)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    // Both descriptors are close-on-exec and are closed in the parent after the fork; the child's
    // dup2 copies onto 0, 1 and 2 do not carry that flag and so survive execve.
    const int logFd = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int nullFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent already died before prctl, no death signal would ever come; a changed
        // parent pid shows that, and the child gives up.
        if (::getppid() != parent)
            ::_exit(127);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::dup2(nullFd, 0) < 0 || ::dup2(logFd, 1) < 0 || ::dup2(logFd, 2) < 0)
            ::_exit(127);
        ::close_range(3, ~0U, 0);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(logFd);
    ::close(nullFd);
    return child;
}

void StopChild(pid_t& pid, int graceMs) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (clock.elapsed() < graceMs) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        // ECHILD counts as finished, since then there is no such child left to wait for.
        if (r == pid || (r < 0 && errno == ECHILD)) {
            pid = -1;
            return;
        }
        ::usleep(5000);
    }
    ::kill(pid, SIGKILL);
    // Blocking wait after SIGKILL, retried only when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

}  // namespace kvtest
