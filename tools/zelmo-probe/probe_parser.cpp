/*
 * Wraps one DataComingProcess_Param so a probe tool can print what the protocol parser does with
 * each received chunk. The constructor points the parser's callbacks back at this object through
 * userData. Feed runs DataComingProcess on a chunk and writes JSON lines to the stream in a fixed
 * order: the lines the callbacks wrote during the call, then a device-information line for a
 * rejected reply, then one numbered result line.
 */
#include "tools/zelmo-probe/probe_parser.h"

#include "protocol/device_info.h"
#include "protocol/packet.h"
#include "tools/zelmo-probe/json_events.h"

ProbeParser::ProbeParser(std::ostream& out) : out_(out), param_(NewDataComingProcessParam())
{
    param_->userData = this;
    // Both callbacks are static and take the object back from userData, so the parameter block
    // must live no longer than this object; the destructor frees it.
    param_->orientationCallback = &ProbeParser::OnOrientation;
    param_->deviceInfoCallback = &ProbeParser::OnDeviceInfo;
}

ProbeParser::~ProbeParser()
{
    DeleteDataComingProcessParam(param_);
}

int32_t ProbeParser::Feed(const uint8_t* data, int32_t length)
{
    // Cleared for each chunk, so a callback from an earlier chunk cannot hide the rejected-reply
    // line of this one.
    deviceInfoReported_ = false;
    param_->data = data;
    param_->dataLength = length;
    const int32_t result = DataComingProcess(param_);
    // The caller's bytes are referenced only for the length of this call; no pointer to them is
    // kept afterwards.
    param_->data = nullptr;
    param_->dataLength = 0;

    // The handler reports only accepted sensors; a rejected reply shows as a
    // handled device-information packet without a callback. The packet is
    // still in the buffer, so its first byte can be read back.
    if (result == kHandled && param_->packetBuffer[2] == REPLY_DEVICE_INFO && !deviceInfoReported_) {
        const DeviceInfoBlock block = DecodeDeviceInfoBlock(param_->packetBuffer + kPacketHeaderSize);
        out_ << DeviceInfoEventJson({false, block.firstByte, param_->deviceId, param_->modelCode,
                                     param_->functionBits, param_->deviceClass})
             << '\n';
    }
    // chunk_ starts at 0 and grows by one for each Feed call, whatever the result.
    out_ << ResultEventJson(chunk_++, result) << '\n';
    out_.flush();
    return result;
}

void ProbeParser::OnOrientation(void* self, uint8_t direction)
{
    static_cast<ProbeParser*>(self)->out_ << OrientationEventJson(direction) << '\n';
}

void ProbeParser::OnDeviceInfo(void* self, uint8_t firstByte)
{
    auto* probe = static_cast<ProbeParser*>(self);
    const DataComingProcess_Param* p = probe->param_;
    probe->deviceInfoReported_ = true;
    probe->out_ << DeviceInfoEventJson({true, firstByte, p->deviceId, p->modelCode, p->functionBits, p->deviceClass})
                << '\n';
}
