// zelmo-probe: looks at a Zelmo sensor's byte stream, recorded or live.
#include "tools/zelmo-probe/decode.h"
#include "tools/zelmo-probe/live.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// Printed to standard output for --help and to standard error on misuse.
const char kUsage[] =
    "Usage: zelmo-probe --decode\n"
    "       zelmo-probe PATH\n"
    "\n"
    "Runs bytes received from a Zelmo sensor through the program's packet\n"
    "parser and prints one JSON object per line for every event:\n"
    "  {\"event\":\"device_info\",\"accepted\":true|false,\"first\":F,\"deviceId\":D,\n"
    "   \"idString\":\"S\",\"modelCode\":M,\"functionBits\":B,\"deviceClass\":C}\n"
    "  {\"event\":\"orientation\",\"direction\":D}   (debounced, 0 included)\n"
    "  {\"event\":\"result\",\"chunk\":N,\"code\":R}     (after each chunk)\n"
    "Result codes: 1 a packet was handled, 2 no packet completed (or an unknown\n"
    "command), 3 an empty chunk or a checksum mismatch.\n"
    "\n"
    "  --decode   read chunks from standard input, one per line as hex bytes\n"
    "             (\"16 02 00 03\" or \"16020003\"), all through one parser as one\n"
    "             port session would; an empty line is an empty chunk, lines\n"
    "             starting with # are skipped. Exit code 2 at the first line that\n"
    "             is not hex, with a message on standard error.\n"
    "  PATH       open the serial port PATH (9600 8N1), request the device\n"
    "             information and print events as they arrive\n"
    "  --help     show this text\n";

}  // namespace

int main(int argc, char** argv)
{
    // Every mode takes exactly one argument, so any other argument count falls through to the
    // usage text.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--decode") == 0) {
        // Decode mode reads and writes only through the streams passed to RunDecode, so iostreams
        // can drop synchronisation with C stdio and read lines faster.
        std::ios::sync_with_stdio(false);
        return RunDecode(std::cin, std::cout, std::cerr);
    }
    // Any argument that does not start with '-' is taken as a port path, for example /dev/ttyUSB0;
    // "-x" gets the usage text instead.
    if (argc == 2 && argv[1][0] != '-')
        return RunLive(argv[1]);
    // Misuse exits with 2, the same code decode mode returns for input that is not hex.
    std::fputs(kUsage, stderr);
    return 2;
}
