/*
 * Keeps one entry per port: the earliest time a new session may start there, and the pause the
 * next silence will impose. Note moves these values by outcome, MayOpen compares a time against
 * the first, and only Vanished removes an entry.
 */
#include "serial/port_retry.h"

#include <algorithm>

void PortRetryBook::Note(const std::string& port, PortOutcome outcome, int64_t nowMs)
{
    switch (outcome) {
    case PortOutcome::Opened:
        break;
    case PortOutcome::OpenFailed:
    case PortOutcome::ReceiveEnded:
        entries[port].notBefore = 0;
        break;
    case PortOutcome::Registered:
        entries[port].silentPause = kFirstSilentPauseMs;
        break;
    case PortOutcome::Silent: {
        Entry& entry = entries[port];
        entry.notBefore = nowMs + entry.silentPause;
        // Example: successive pauses run 10000, 20000, 40000, 80000, 160000, then 300000, since
        // 320000 is capped.
        entry.silentPause = std::min(entry.silentPause * 2, kLongestSilentPauseMs);
        break;
    }
    case PortOutcome::Vanished:
        entries.erase(port);
        break;
    }
}

bool PortRetryBook::MayOpen(const std::string& port, int64_t nowMs) const
{
    const auto it = entries.find(port);
    // A port with no entry may always be opened.
    return it == entries.end() || nowMs >= it->second.notBefore;
}

int64_t PortRetryBook::NextSilentPause(const std::string& port) const
{
    const auto it = entries.find(port);
    return it == entries.end() ? kFirstSilentPauseMs : it->second.silentPause;
}

std::vector<std::string> PortRetryBook::Ports() const
{
    std::vector<std::string> ports;
    for (const auto& entry : entries)
        ports.push_back(entry.first);
    return ports;
}
