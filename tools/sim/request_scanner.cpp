/*
 * Reassembles host packets from a byte stream that may be split over several Feed calls: bytes
 * before a sync byte are dropped, then bytes are gathered until the length byte says the packet is
 * complete.
 */
#include "tools/sim/request_scanner.h"

#include "protocol/packet.h"

std::vector<RequestScanner::Request> RequestScanner::Feed(const uint8_t* data, size_t length)
{
    std::vector<Request> requests;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t byte = data[i];
        if (hunting_) {
            if (byte == kSyncByte) {
                hunting_ = false;
                packet_.clear();
            }
            continue;
        }
        packet_.push_back(byte);
        if (packet_.size() < static_cast<size_t>(kPacketHeaderSize))
            continue;
        const size_t total = kPacketHeaderSize + packet_[3];
        if (packet_.size() < total)
            continue;

        hunting_ = true;
        const uint16_t sent = static_cast<uint16_t>(packet_[4] | packet_[5] << 8);
        // The sender computed the sum with this field at zero, so it is cleared before the sum is
        // recomputed.
        packet_[4] = packet_[5] = 0;
        if (GetCheckSum(packet_.data(), static_cast<int32_t>(total)) != sent) {
            ++rejected_;
            continue;
        }
        requests.push_back({packet_[2], std::vector<uint8_t>(packet_.begin() + kPacketHeaderSize, packet_.end())});
    }
    return requests;
}
