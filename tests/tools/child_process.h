// Runs a real program for a test: stdin fed from a string, stdout and
// stderr captured; or started in the background with its stdout readable.
#pragma once

#include "tools/sim/unique_fd.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1 when killed by a signal
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input);

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();  // kills a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // One line of stdout without its newline; empty on timeout or end.
    std::string ReadLine(std::chrono::milliseconds timeout);
    void Signal(int signal);
    // Exit code, -1 when killed by a signal, -2 when still running at the timeout.
    int Wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    UniqueFd out_;
    std::string pending_;
};
