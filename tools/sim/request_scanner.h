// The sensor's side of the line: finds the host's requests in the bytes it
// writes. Unlike the host's parser it keeps scanning after a packet, as a
// device has to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RequestScanner {
public:
    struct Request {
        uint8_t command;
        std::vector<uint8_t> payload;
    };

    // Feeds received bytes; returns the requests they completed whose
    // checksum (low byte first) is right. Wrong ones only count as rejected.
    std::vector<Request> Feed(const uint8_t* data, size_t length);
    int Rejected() const { return rejected_; }

private:
    std::vector<uint8_t> packet_;
    bool hunting_ = true;
    int rejected_ = 0;
};
