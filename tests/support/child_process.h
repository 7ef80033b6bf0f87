// Ending a child process the tests started (servers, buses, mocks).
#pragma once

#include <sys/types.h>

namespace kvtest {

// SIGTERM, then SIGKILL once `graceMs` have passed; reaps the child and
// sets `pid` to -1. Does nothing for pid <= 0.
void StopChild(pid_t& pid, int graceMs = 5000);

}  // namespace kvtest
