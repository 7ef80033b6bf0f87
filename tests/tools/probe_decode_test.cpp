/*
 * Runs the built probe tool in --decode mode on text fed to its stdin, and compares stdout, stderr
 * and the exit code exactly. The first test walks a table of inputs, each paired with the full
 * expected sequence of JSON lines. Some inputs are built by encoding SensorIdentity values with
 * MakeDeviceInfoReply. The second test checks that a line which is not valid hex stops decoding
 * with exit code 2 and an error naming that line.
 */
#include "tests/tools/child_process.h"
#include "tools/sim/sensor_packets.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Each byte becomes two lowercase digits and a space, with a trailing space at the end. For
// example, {0x16, 0x02} gives "16 02 ". digits has room for exactly three characters plus the
// terminator.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char digits[4];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02x ", b);
        text += digits;
    }
    return text;
}

ProcessResult Decode(const std::string& input)
{
    // No PATH search is done, so ZELMO_PROBE_PATH must name the program's path.
    return RunProcess({ZELMO_PROBE_PATH, "--decode"}, input);
}

TEST(ProbeDecode, PrintsEventsThenTheResultOfEveryChunk)
{
    SensorIdentity older;
    older.firstByte = 7;
    older.deviceId = 258;
    older.rawModel = 3;
    older.functionBits = 0x580;
    older.deviceClass = 0x16;
    older.protocolVersion = 1;
    older.protocolRevision = 0;
    SensorIdentity rejected;
    // Only these three fields are set. The rest keep SensorIdentity's defaults, which the expected
    // line for this case depends on.
    rejected.firstByte = 200;
    rejected.deviceId = 0xFFC8;
    rejected.deviceClass = 0x02;

    struct Case {
        const char* name;
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"second agreeing reading reports",
         "16 02 00 03 06 00 00 00 00 03 00 03 00\n16 02 00 03 06 00 00 00 00 03 00 03 00\n",
         "{\"event\":\"result\",\"chunk\":0,\"code\":1}\n"
         "{\"event\":\"orientation\",\"direction\":4}\n"
         "{\"event\":\"result\",\"chunk\":1,\"code\":1}\n"},
        {"accepted device information",
         Hex(MakeDeviceInfoReply(older)) + "\n",
         "{\"event\":\"device_info\",\"accepted\":true,\"first\":7,\"deviceId\":258,\"idString\":\"21000000\","
         "\"modelCode\":8,\"functionBits\":1409,\"deviceClass\":22}\n"
         "{\"event\":\"result\",\"chunk\":0,\"code\":1}\n"},
        {"rejected device information",
         Hex(MakeDeviceInfoReply(rejected)) + "\n",
         "{\"event\":\"device_info\",\"accepted\":false,\"first\":200,\"deviceId\":65480,\"idString\":\"200255000000\","
         "\"modelCode\":2,\"functionBits\":1408,\"deviceClass\":2}\n"
         "{\"event\":\"result\",\"chunk\":0,\"code\":1}\n"},
        {"comments, empty chunk, split packet, words without spaces",
         "# recorded on a bench\n\n1601 0003\n04 00 00 04 00 00 00\n",
         "{\"event\":\"result\",\"chunk\":0,\"code\":3}\n"
         "{\"event\":\"result\",\"chunk\":1,\"code\":2}\n"
         "{\"event\":\"orientation\",\"direction\":4}\n"
         "{\"event\":\"result\",\"chunk\":2,\"code\":1}\n"},
        {"wrong checksum, unknown command",
         "16 01 00 03 04 12 34 03 00 00 00\r\n16 01 00 09 04 00 00 03 00 00 00\n",
         "{\"event\":\"result\",\"chunk\":0,\"code\":3}\n"
         "{\"event\":\"result\",\"chunk\":1,\"code\":2}\n"},
    };
    // Streaming the name into each expectation makes a failure report which case broke.
    for (const Case& c : cases) {
        const ProcessResult result = Decode(c.input);
        EXPECT_EQ(result.exitCode, 0) << c.name;
        EXPECT_EQ(result.out, c.output) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
    }
}

TEST(ProbeDecode, StopsAtTheFirstLineThatIsNotHex)
{
    // Covers a non-hex word, single-digit words, an odd digit count and a 0x prefix.
    for (const char* bad : {"16 zz", "1 6", "16 0", "0x16"}) {
        const ProcessResult result = Decode(std::string("16 02\n") + bad + "\n16 02\n");
        EXPECT_EQ(result.exitCode, 2) << bad;
        EXPECT_EQ(result.out, "{\"event\":\"result\",\"chunk\":0,\"code\":2}\n") << bad;
        EXPECT_NE(result.err.find("line 2"), std::string::npos) << result.err;
    }
}

}  // namespace
