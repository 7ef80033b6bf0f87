// zelmo-sim: a simulated Zelmo sensor on a pseudo-terminal, for trying the
// program and the tools without hardware.
#include "tools/sim/simulated_sensor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char kUsage[] =
    "Usage: zelmo-sim [OPTIONS]\n"
    "\n"
    "Opens a pseudo-terminal that behaves like a Zelmo sensor on a USB serial\n"
    "adapter and prints its path on the first line of standard output. Every\n"
    "device-information request written to it is answered with the identity\n"
    "below; then the orientation reports are sent. Ends on SIGINT or SIGTERM,\n"
    "which unplugs the simulated sensor.\n"
    "\n"
    "Identity (numbers in decimal or 0x hex):\n"
    "  --device-id N       56-bit identity (default 0x07060504030201)\n"
    "  --first N           first byte of the identity block (default 0)\n"
    "  --model N           raw model nibble 0..15 (default 2)\n"
    "  --function-bits N   12 function bits (default 0x580)\n"
    "  --class N           device class byte (default 0x06)\n"
    "  --version N         protocol version in every packet header (default 2;\n"
    "                      0 or 1 is an older sensor that sends direction bytes)\n"
    "  --revision N        protocol revision in every packet header (default 0)\n"
    "  --zero-checksum     send the device-information reply with checksum 0\n"
    "\n"
    "Answering:\n"
    "  --silent            never answer (the host gives up after 20 s)\n"
    "  --reply-delay-ms N  answer each request N ms late (default 0)\n"
    "\n"
    "Reports, sent in the order given:\n"
    "  --report X,Y,Z      one accelerometer triple (needs --version 2 or more)\n"
    "  --direction D       one direction 0..4 (older sensors: any byte 0..255);\n"
    "                      newer sensors send a triple that classifies as D\n"
    "  --script D,D,...    several --direction at once, e.g. 4,4,2,2\n"
    "  --interval-ms N     pause before each report (default 500)\n"
    "  --repeat N          send the report list N times, 0 = forever (default 1)\n"
    "  --no-wait           start reporting at once instead of after the first\n"
    "                      request was answered (or seen, with --silent)\n"
    "  --exit-when-done    exit after the last report instead of staying plugged in\n"
    "\n"
    "Other:\n"
    "  --link PATH         also make PATH a symbolic link to the pty (removed at exit)\n"
    "  --verbose           log requests and reports on standard error\n"
    "  --help              show this text\n"
    "\n"
    "Example: zelmo-sim --script 4,4,1,1 --interval-ms 500 --repeat 0\n";

// One report to send. x, y and z count only when isTriple is set, and direction only when it is
// not. After ParseArguments every step of a newer sensor is a triple and every step of an older
// one is a direction.
struct Step {
    bool isTriple;
    int16_t x, y, z;
    uint8_t direction;
};

// The parsed command line; steps keeps the order in which --report, --direction and --script were
// given. A repeat of 0 means send forever.
struct Options {
    SensorIdentity identity;
    bool silent = false;
    long replyDelayMs = 0;
    std::vector<Step> steps;
    long intervalMs = 500;
    long repeat = 1;
    bool noWait = false;
    bool exitWhenDone = false;
    std::string link;
    bool verbose = false;
};

// Returns the number only when all of the text parses and lies within min..max. For example
// "0x580" is read in base 16 as 1408. "0x" alone is read in base 10 and fails on the 'x'. An empty
// text, trailing characters or a value out of range gives nullopt.
std::optional<long long> ParseNumber(const std::string& text, long long min, long long max)
{
    if (text.empty())
        return std::nullopt;
    // Only a leading 0x or 0X switches to base 16, so "-0x10" is read in base 10 and rejected.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // errno is reset first, because strtoll sets ERANGE only on overflow and leaves an earlier
    // value in place otherwise.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || value < min || value > max)
        return std::nullopt;
    return value;
}

// Splits at every comma and keeps empty pieces. "4,4,2,2" gives four parts, "1,2," gives "1", "2"
// and "", and "" gives one empty part. The empty pieces later fail in NumberOption.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

// Every usage error ends here with exit status 2, which keeps it apart from the status 1 that main
// returns when the pty or link cannot be made.
[[noreturn]] void Fail(const std::string& message)
{
    std::fprintf(stderr, "zelmo-sim: %s\nTry 'zelmo-sim --help'.\n", message.c_str());
    std::exit(2);
}

// Parses value or exits, quoting the option and the allowed range in the message.
long long NumberOption(const std::string& option, const std::string& value, long long min, long long max)
{
    const auto number = ParseNumber(value, min, max);
    if (!number)
        Fail(option + ": '" + value + "' is not a number from " + std::to_string(min) + " to " + std::to_string(max));
    return *number;
}

// The direction is stored as given, 0..255. Whether the sensor can take it is checked only after
// all options have been read.
void AddDirection(Options& options, const std::string& option, const std::string& value)
{
    const auto d = static_cast<uint8_t>(NumberOption(option, value, 0, 255));
    options.steps.push_back(Step{false, 0, 0, 0, d});
}

// Options are read left to right, and a later option overrides an earlier one of the same name.
// Steps are checked only after the loop, so --version may come before or after the reports it
// affects.
Options ParseArguments(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as this option's value and advances i past it. It exits when the
        // option is last on the line.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--device-id") {
            // The bound 0x00FFFFFFFFFFFFFF allows 56 bits, the width the usage text gives for the
            // identity.
            options.identity.deviceId = static_cast<uint64_t>(NumberOption(arg, value(), 0, 0x00FFFFFFFFFFFFFFll));
        } else if (arg == "--first") {
            options.identity.firstByte = static_cast<uint8_t>(NumberOption(arg, value(), 0, 255));
        } else if (arg == "--model") {
            options.identity.rawModel = static_cast<uint8_t>(NumberOption(arg, value(), 0, 15));
        } else if (arg == "--function-bits") {
            options.identity.functionBits = static_cast<uint16_t>(NumberOption(arg, value(), 0, 0xFFF));
        } else if (arg == "--class") {
            options.identity.deviceClass = static_cast<uint8_t>(NumberOption(arg, value(), 0, 255));
        } else if (arg == "--version") {
            options.identity.protocolVersion = static_cast<uint8_t>(NumberOption(arg, value(), 0, 255));
        } else if (arg == "--revision") {
            options.identity.protocolRevision = static_cast<uint8_t>(NumberOption(arg, value(), 0, 255));
        } else if (arg == "--zero-checksum") {
            options.identity.zeroChecksum = true;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--reply-delay-ms") {
            options.replyDelayMs = static_cast<long>(NumberOption(arg, value(), 0, 3600000));
        } else if (arg == "--report") {
            const std::string text = value();
            const auto parts = SplitCommas(text);
            if (parts.size() != 3)
                Fail(arg + ": '" + text + "' is not X,Y,Z");
            Step step{true, 0, 0, 0, 0};
            step.x = static_cast<int16_t>(NumberOption(arg, parts[0], -32768, 32767));
            step.y = static_cast<int16_t>(NumberOption(arg, parts[1], -32768, 32767));
            step.z = static_cast<int16_t>(NumberOption(arg, parts[2], -32768, 32767));
            options.steps.push_back(step);
        } else if (arg == "--direction") {
            AddDirection(options, arg, value());
        } else if (arg == "--script") {
            for (const auto& part : SplitCommas(value()))
                AddDirection(options, arg, part);
        } else if (arg == "--interval-ms") {
            options.intervalMs = static_cast<long>(NumberOption(arg, value(), 0, 3600000));
        } else if (arg == "--repeat") {
            options.repeat = static_cast<long>(NumberOption(arg, value(), 0, 1000000000));
        } else if (arg == "--no-wait") {
            options.noWait = true;
        } else if (arg == "--exit-when-done") {
            options.exitWhenDone = true;
        } else if (arg == "--link") {
            options.link = value();
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            Fail("unknown option '" + arg + "'");
        }
    }

    // A newer sensor sends only triples, so each --direction step is turned into a triple here. An
    // older sensor sends only direction bytes, so any --report step is refused.
    const bool newer = options.identity.protocolVersion >= 2;
    for (Step& step : options.steps) {
        if (step.isTriple && !newer)
            Fail("--report needs a newer sensor (--version 2 or more); use --direction");
        if (!step.isTriple && newer) {
            // DirectionToTriple fills x, y and z in place; when it returns false, the whole run
            // stops with the message below.
            if (!DirectionToTriple(step.direction, &step.x, &step.y, &step.z))
                Fail("a newer sensor can only be turned to directions 0..4");
            step.isTriple = true;
        }
    }
    return options;
}

// Sleeps up to `ms`; true when SIGINT or SIGTERM arrived meanwhile.
bool WaitForSignal(const sigset_t& signals, long ms)
{
    // Splits the milliseconds into whole seconds and nanoseconds; 1500 ms gives {1, 500000000}.
    timespec timeout{ms / 1000, (ms % 1000) * 1000000L};
    for (;;) {
        // This works only because main blocked SIGINT and SIGTERM; sigtimedwait then takes a
        // pending signal and returns its number, instead of a handler running.
        const int signal = ::sigtimedwait(&signals, nullptr, &timeout);
        if (signal > 0)
            return true;
        if (errno != EINTR)
            return false;  // EAGAIN: the time is up
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // A bad option or --help exits inside ParseArguments, before any pseudo-terminal exists.
    const Options options = ParseArguments(argc, argv);

    // Signals are taken synchronously by the main thread; blocked before the
    // sensor's thread starts so that it inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    {
        // Held in an optional inside its own block, so the sensor can be built inside try and then
        // unplugged with reset at a chosen point before the link is removed.
        std::optional<SimulatedSensor> sensor;
        try {
            sensor.emplace(options.identity);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zelmo-sim: cannot open a pseudo-terminal: %s\n", e.what());
            return 1;
        }
        sensor->SetAnswering(!options.silent);
        sensor->SetReplyDelay(std::chrono::milliseconds(options.replyDelayMs));

        if (!options.link.empty()) {
            ::unlink(options.link.c_str());
            if (::symlink(sensor->SlavePath().c_str(), options.link.c_str()) != 0) {
                std::fprintf(stderr, "zelmo-sim: cannot link %s: %s\n", options.link.c_str(), std::strerror(errno));
                return 1;
            }
        }
        // The path is flushed at once, because a tool reading the first line of a pipe would
        // otherwise wait for the buffer to fill.
        std::printf("%s\n", sensor->SlavePath().c_str());
        std::fflush(stdout);

        bool stop = false;
        // Unless --no-wait is given, reporting waits for the first answered request, or the first
        // request seen when --silent is set. The wait polls every 50 ms so that a signal still
        // ends it.
        if (!options.noWait && !options.steps.empty()) {
            while (!stop && (options.silent ? sensor->RequestsSeen() : sensor->RepliesSent()) == 0)
                stop = WaitForSignal(signals, 50);
            if (options.verbose && !stop)
                std::fprintf(stderr, "zelmo-sim: request answered, reporting\n");
        }

        // With repeat 0 the round count is never checked, so rounds go on until a signal sets
        // stop. With no steps at all the loop does not run.
        for (long round = 0; !stop && !options.steps.empty() && (options.repeat == 0 || round < options.repeat);
             ++round) {
            for (const Step& step : options.steps) {
                // The pause comes before each report, including the first, so the first report
                // follows the request by intervalMs.
                if ((stop = WaitForSignal(signals, options.intervalMs)))
                    break;
                // A report that cannot be sent is only noted in the verbose log; the script goes
                // on with the next step.
                const bool sent = step.isTriple ? sensor->SendOrientation(step.x, step.y, step.z)
                                                : sensor->SendDirection(step.direction);
                if (options.verbose) {
                    if (step.isTriple)
                        std::fprintf(stderr, "zelmo-sim: report %d,%d,%d%s\n", step.x, step.y, step.z,
                                     sent ? "" : " (not sent)");
                    else
                        std::fprintf(stderr, "zelmo-sim: direction %u%s\n", step.direction, sent ? "" : " (not sent)");
                }
            }
        }

        // Stays plugged in after the script until a signal arrives, waking each second.
        // --exit-when-done and a stop that has already happened skip this.
        if (!stop && !options.exitWhenDone)
            while (!WaitForSignal(signals, 1000)) {
            }
        if (options.verbose)
            std::fprintf(stderr, "zelmo-sim: %d requests, %d replies; unplugging\n", sensor->RequestsSeen(),
                         sensor->RepliesSent());
        // Destroying the sensor unplugs it before the link is removed. The counts above are read
        // while it still exists.
        sensor.reset();
        if (!options.link.empty())
            ::unlink(options.link.c_str());
    }
    return 0;
}
