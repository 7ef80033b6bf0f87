#include "child_process.h"

#include <QElapsedTimer>
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

void StopChild(pid_t& pid, int graceMs) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    while (clock.elapsed() < graceMs) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) {
            pid = -1;
            return;
        }
        ::usleep(5000);
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
}

}  // namespace kvtest
