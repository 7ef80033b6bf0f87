// What one process holds, read from /proc/self: open descriptors, threads
// and resident memory. The soak test compares them before and after.
#pragma once

#include <QStringList>

namespace kvtest {

struct ProcessFigures {
    int descriptors = 0;
    int threads = 0;
    long residentKb = 0;  // VmRSS
};

ProcessFigures CurrentProcessFigures();

// For failure messages: "fd -> target" per open descriptor, and the name of
// every thread.
QStringList OpenDescriptorTargets();
QStringList ThreadNames();

}  // namespace kvtest
