/*
 * Runs programs for tests in two ways. RunProcess spawns a program with pipes on stdin, stdout and
 * stderr, feeds the input while draining both outputs through one poll loop, then reaps the
 * program and returns its exit code. ChildProcess spawns a program with only stdout piped; stdin
 * and stderr stay the test's own. Its stdout can then be read line by line, and the program can be
 * signalled, waited for with a timeout, or killed by the destructor.
 */
#include "tests/tools/child_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn so each child inherits the test's environment.
extern char** environ;

namespace {

// The char pointers point into the caller's strings, so the result is usable only while argv lives
// unchanged.
std::vector<char*> Argv(const std::vector<std::string>& argv)
{
    std::vector<char*> out;
    for (const auto& a : argv)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Both ends are close-on-exec, so a child receives only the copies that Spawn dup2s onto 0..2,
// never stray pipe ends.
void MakePipe(UniqueFd& read, UniqueFd& write)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    read.reset(fds[0]);
    write.reset(fds[1]);
}

pid_t Spawn(const std::vector<std::string>& argv, int in, int out, int err)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A negative in or err leaves that descriptor as the test process's own. out is always
    // redirected.
    if (in >= 0)
        posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    if (err >= 0)
        posix_spawn_file_actions_adddup2(&actions, err, 2);
    pid_t pid = -1;
    auto args = Argv(argv);
    // posix_spawn does no PATH search, so argv[0] must be a path to the program. A failure throws
    // rather than returning a pid.
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

int ExitCode(int status)
{
    // A child killed by a signal gives -1, which the header documents as the exitCode value.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input)
{
    UniqueFd inRead, inWrite, outRead, outWrite, errRead, errWrite;
    MakePipe(inRead, inWrite);
    MakePipe(outRead, outWrite);
    MakePipe(errRead, errWrite);
    const pid_t pid = Spawn(argv, inRead.get(), outWrite.get(), errWrite.get());
    // The parent closes the child's ends. Otherwise the reads below would never see EOF when the
    // child exits.
    inRead.reset();
    outWrite.reset();
    errWrite.reset();

    ProcessResult result;
    size_t fed = 0;
    // With no input, stdin is closed at once so the child reads EOF immediately.
    if (input.empty())
        inWrite.reset();
    ::signal(SIGPIPE, SIG_IGN);
    while (outRead.valid() || errRead.valid()) {
        pollfd fds[3] = {{outRead.get(), POLLIN, 0}, {errRead.get(), POLLIN, 0}, {inWrite.get(), POLLOUT, 0}};
        // Ten seconds with no activity on any pipe ends the loop early. The waitpid below still
        // blocks until the child exits.
        if (::poll(fds, 3, 10000) <= 0)
            break;
        char buf[4096];
        for (int i = 0; i < 2; ++i) {
            // POLLHUP is included so the final read returns 0 and the loop closes that pipe.
            if (!(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            UniqueFd& fd = i == 0 ? outRead : errRead;
            const ssize_t n = ::read(fd.get(), buf, sizeof buf);
            if (n > 0)
                (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
            else
                fd.reset();
        }
        if (fds[2].revents & (POLLOUT | POLLERR)) {
            const ssize_t n = ::write(inWrite.get(), input.data() + fed, input.size() - fed);
            if (n > 0)
                fed += static_cast<size_t>(n);
            // A failed write, such as EPIPE, closes stdin just as a finished write does, and the
            // loop keeps draining output.
            if (n <= 0 || fed == input.size())
                inWrite.reset();
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = ExitCode(status);
    return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv)
{
    UniqueFd outWrite;
    MakePipe(out_, outWrite);
    pid_ = Spawn(argv, -1, outWrite.get(), -1);
}

ChildProcess::~ChildProcess()
{
    // A child not yet reaped by Wait is killed and reaped, so no zombie outlives the object.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // One read can bring several lines. Each call returns only the first, and the rest stay in
        // pending_ for the next call.
        const size_t newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{out_.get(), POLLIN, 0};
        // The deadline covers the whole call, so a line that arrives in many small pieces still
        // counts against one timeout.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buf[256];
        const ssize_t n = ::read(out_.get(), buf, sizeof buf);
        // On EOF or error, any partial line without a newline stays in pending_ and is never
        // returned.
        if (n <= 0)
            return {};
        pending_.append(buf, static_cast<size_t>(n));
    }
}

void ChildProcess::Signal(int signal)
{
    // Does nothing once Wait has reaped the child, so a recycled pid is never signalled.
    if (pid_ > 0)
        ::kill(pid_, signal);
}

int ChildProcess::Wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Checks every 5 ms without blocking until the child is reaped or the deadline passes.
    while (pid_ > 0) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            return ExitCode(status);
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Reached only when the child was already reaped before this call.
    return -1;
}
