// Packets per second through DataComingProcess, for comparison with the
// line: a 13-byte orientation report takes about 13.5 ms at 9600 baud 8N1.
#include "protocol/parser.h"
#include "tools/sim/sensor_packets.h"

#include <benchmark/benchmark.h>

namespace {

struct Session {
    Session() : param(NewDataComingProcessParam())
    {
        param->orientationCallback = [](void*, uint8_t d) { benchmark::DoNotOptimize(d); };
        param->deviceInfoCallback = [](void*, uint8_t f) { benchmark::DoNotOptimize(f); };
    }
    ~Session() { DeleteDataComingProcessParam(param); }
    int32_t Feed(const uint8_t* data, int32_t length)
    {
        param->data = data;
        param->dataLength = length;
        return DataComingProcess(param);
    }
    DataComingProcess_Param* param;
};

// One packet per read, as the port session usually sees them.
void BM_OrientationPacketPerChunk(benchmark::State& state)
{
    Session session;
    const auto packet = MakeOrientationPacket(2, 0, 768, 768);
    for (auto _ : state)
        benchmark::DoNotOptimize(session.Feed(packet.data(), static_cast<int32_t>(packet.size())));
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(packet.size()));
}
BENCHMARK(BM_OrientationPacketPerChunk);

// Worst case: every byte arrives in its own read.
void BM_OrientationPacketBytewise(benchmark::State& state)
{
    Session session;
    const auto packet = MakeOrientationPacket(2, 0, 768, 768);
    for (auto _ : state)
        for (uint8_t b : packet)
            benchmark::DoNotOptimize(session.Feed(&b, 1));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrientationPacketBytewise);

// The device-information reply adds deciphering.
void BM_DeviceInfoReply(benchmark::State& state)
{
    Session session;
    const auto packet = MakeDeviceInfoReply(SensorIdentity());
    for (auto _ : state)
        benchmark::DoNotOptimize(session.Feed(packet.data(), static_cast<int32_t>(packet.size())));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeviceInfoReply);

}  // namespace
