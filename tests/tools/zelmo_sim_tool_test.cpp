/*
 * Runs the simulator tool as a child process and talks to it over the pseudo-terminal whose path
 * it prints on its first line. The test sends a device-info request, then feeds the reply and the
 * two reports that follow into the protocol parser. Captureless callbacks record what the parser
 * hands over into a Recorded reached through userData. The simulator must then exit with code 0 on
 * SIGTERM. A second test expects invalid options to end the tool with exit code 2 and no output.
 */
#include "protocol/parser.h"
#include "tests/tools/child_process.h"
#include "tests/tools/pty_host.h"
#include "tools/sim/sensor_packets.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// Filled by the parser callbacks: the deviceInfo callback's byte and each orientation callback's
// direction, in order of arrival.
struct Recorded {
    std::vector<uint8_t> firstBytes, directions;
};

TEST(ZelmoSimTool, AnswersOnItsPtyThenReportsAndEndsOnSigterm)
{
    ChildProcess sim({ZELMO_SIM_PATH, "--device-id", "258", "--first", "7", "--class", "0x16", "--script", "4,4",
                      "--interval-ms", "20"});
    const std::string path = sim.ReadLine(5s);
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << "first line: " << path;

    PtyHost host(path);
    ASSERT_TRUE(host.IsOpen());
    ASSERT_TRUE(host.Write(MakeDeviceInfoRequest()));
    // Reply, then the two reports that only start after it.
    const auto bytes = host.Read(19 + 2 * 13, 5s);
    ASSERT_EQ(bytes.size(), 19u + 2 * 13);

    Recorded seen;
    DataComingProcess_Param* param = NewDataComingProcessParam();
    param->userData = &seen;
    param->deviceInfoCallback = [](void* s, uint8_t f) { static_cast<Recorded*>(s)->firstBytes.push_back(f); };
    param->orientationCallback = [](void* s, uint8_t d) { static_cast<Recorded*>(s)->directions.push_back(d); };
    // Offsets into the read buffer: the 19-byte reply at 0, then 13-byte reports at 19 and at 19 +
    // 13 = 32.
    for (size_t at : {size_t{0}, size_t{19}, size_t{32}}) {
        param->data = bytes.data() + at;
        param->dataLength = at == 0 ? 19 : 13;
        EXPECT_EQ(DataComingProcess(param), kHandled);
    }
    EXPECT_EQ(param->deviceId, 258u);
    EXPECT_EQ(param->deviceClass, 0x16);
    DeleteDataComingProcessParam(param);
    EXPECT_EQ(seen.firstBytes, std::vector<uint8_t>{7});
    // The script sends two reports with direction 4, yet the test expects exactly one recorded
    // direction.
    EXPECT_EQ(seen.directions, std::vector<uint8_t>{4});

    sim.Signal(SIGTERM);
    EXPECT_EQ(sim.Wait(5s), 0);
}

TEST(ZelmoSimTool, RejectsBadOptions)
{
    for (std::vector<std::string> args : {std::vector<std::string>{"--model", "16"},
                                          {"--version", "1", "--report", "0,768,768"},
                                          {"--script", "4,5"},
                                          {"--bogus"}}) {
        args.insert(args.begin(), ZELMO_SIM_PATH);
        const ProcessResult result = RunProcess(args, "");
        // args[1] is the offending option, printed when a check fails.
        EXPECT_EQ(result.exitCode, 2) << args[1];
        EXPECT_EQ(result.out, "") << args[1];
    }
}

}  // namespace
