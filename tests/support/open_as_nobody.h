// Opens a device as the unprivileged user nobody, from a forked child, the
// way another user's program would: root's own opens ignore a line's
// exclusive mode (TIOCEXCL), so only such an open shows it.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

constexpr uid_t kNobodyId = 65534;

// 0 when nobody could open `path`, else the open's errno; -1 when the child
// could not be started or could not become nobody. Needs root.
inline int OpenAsNobody(const std::string& path) {
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Only async-signal-safe calls: the test process has other threads.
        if (setgroups(0, nullptr) != 0 || setresgid(kNobodyId, kNobodyId, kNobodyId) != 0 ||
            setresuid(kNobodyId, kNobodyId, kNobodyId) != 0)
            _exit(255);
        const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        _exit(fd >= 0 ? 0 : (errno & 0x7f));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

}  // namespace kvtest
