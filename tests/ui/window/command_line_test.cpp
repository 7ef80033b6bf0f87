// What the command line asks for, and the mistakes it refuses.
#include <gtest/gtest.h>
#include <optional>

#include "app/command_line.h"

namespace {

using Action = ParsedCommandLine::Action;

struct LineCase {
    const char* name;
    QStringList args;  // after the program name
    Action action;
    QStringList ports;
    QString config;
    const char* textHas;  // part of the printed text
    std::optional<BusClientCommand> client = std::nullopt;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, Parses)
{
    const LineCase& c = GetParam();
    // The parser takes the whole argument list with the program path first, as in argv, so each
    // row's args hold only what follows that path.
    const ParsedCommandLine parsed = ParseCommandLine(QStringList{"/usr/bin/kvzelmo"} + c.args);
    // Streaming the parser's printed text makes a wrong action show the message it produced.
    EXPECT_EQ(parsed.action, c.action) << parsed.text.toStdString();
    // Ports are compared as an ordered list: the Ports row names /dev/ttyACM0 twice and /tmp/sim
    // in the '=' form, and expects each path once, in first-seen order.
    EXPECT_EQ(parsed.options.ports, c.ports);
    EXPECT_EQ(parsed.options.configFile, c.config);
    EXPECT_TRUE(parsed.text.contains(QString::fromUtf8(c.textHas))) << parsed.text.toStdString();
    // No row field holds the backend: QStringList::contains matches whole items, so only args with
    // the exact item "gnome" expect DisplayFamily::Gnome, and every other row, including
    // "--backend=weston", expects an unset backend.
    if (c.args.contains("gnome"))
        EXPECT_EQ(parsed.options.backend, DisplayFamily::Gnome);
    else
        EXPECT_FALSE(parsed.options.backend);
    // Rows that leave out the client field expect std::nullopt, so only the client rows expect a
    // command.
    EXPECT_EQ(parsed.options.client, c.client);
}

// The last lambda names each test after its row, so row names must be unique and usable as test
// names. ShortHelp shows that an unknown option after -h still gives a usage error. StatusWithPort
// shows that ports are recorded even when the line is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        LineCase{"Nothing", {}, Action::Run, {}, {}, ""},
        LineCase{"Ports", {"--port", "/dev/ttyACM0", "--port=/tmp/sim", "--port", "/dev/ttyACM0"}, Action::Run,
                 {"/dev/ttyACM0", "/tmp/sim"}, {}, ""},
        LineCase{"Config", {"--config", "my.ini"}, Action::Run, {}, "my.ini", ""},
        LineCase{"Help", {"--help"}, Action::ShowText, {}, {}, "--port PATH"},
        LineCase{"ShortHelp", {"-h", "--bogus-after-help"}, Action::UsageError, {}, {}, "bogus-after-help"},
        LineCase{"Version", {"--version"}, Action::ShowText, {}, {}, "kvZelmo 1.0.0.0"},
        LineCase{"UnknownOption", {"--prot", "/dev/ttyACM0"}, Action::UsageError, {}, {}, "Unknown option 'prot'"},
        LineCase{"MissingPortPath", {"--port"}, Action::UsageError, {}, {}, "Missing value after '--port'"},
        LineCase{"EmptyPortPath", {"--port="}, Action::UsageError, {}, {}, "--port needs a path"},
        LineCase{"Positional", {"/dev/ttyUSB0"}, Action::UsageError, {}, {}, "unexpected argument '/dev/ttyUSB0'"},
        LineCase{"TwoConfigs", {"--config", "a", "--config", "b"}, Action::UsageError, {}, {}, "once"},
        LineCase{"Backend", {"--backend", "gnome"}, Action::Run, {}, {}, ""},
        LineCase{"UnknownBackend", {"--backend=weston"}, Action::UsageError, {}, {}, "x11, wlroots, kde, gnome"},
        // The clients of the running instance: one at a time, alone.
        LineCase{"Status", {"--status"}, Action::Run, {}, {}, "", BusClientCommand::Status},
        LineCase{"StatusJson", {"--json", "--status"}, Action::Run, {}, {}, "", BusClientCommand::StatusJson},
        LineCase{"Monitor", {"--monitor"}, Action::Run, {}, {}, "", BusClientCommand::Monitor},
        LineCase{"Lock", {"--lock"}, Action::Run, {}, {}, "", BusClientCommand::Lock},
        LineCase{"Unlock", {"--unlock"}, Action::Run, {}, {}, "", BusClientCommand::Unlock},
        LineCase{"JsonAlone", {"--json"}, Action::UsageError, {}, {}, "--json goes with --check or --status"},
        LineCase{"LockAndUnlock", {"--lock", "--unlock"}, Action::UsageError, {}, {}, "goes with no other option"},
        LineCase{"StatusWithPort", {"--status", "--port", "/dev/ttyACM0"}, Action::UsageError, {"/dev/ttyACM0"}, {},
                 "--status goes with no other option"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(CommandLineHelp, ListsEveryOption)
{
    const QString help = ParseCommandLine({"kvzelmo", "--help"}).text;
    // Each option is checked with its placeholder word, so a renamed placeholder in the help text
    // fails here.
    for (const char* option : {"--port PATH", "--config FILE", "--backend NAME", "--status", "--json", "--monitor",
                               "--lock", "--unlock", "-h, --help", "-v, --version"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(option))) << option;
    EXPECT_TRUE(help.startsWith("Usage: kvzelmo [options]"));
}

}  // namespace
