/*
 * Turns the raw argument list into one of three results: text to print (help or version), a usage
 * error message, or a set of options for the run. ParseCommandLine declares every option to
 * QCommandLineParser, then applies its checks in a fixed order. It returns at the first check that
 * fails, so that order decides which message the user sees. HelpText builds the help from the
 * kOptionHelp table instead of the parser, and ProgramName supplies the name used in every
 * message.
 */
#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>

#include "input/ui_language.h"
#include "settings/app_version.h"

namespace {

// One help entry: the option spelling with its value name as shown, and the untranslated
// description, with its lines separated by newlines.
struct OptionHelp {
    const char* names;
    const char* description;
};

// The help text is written here rather than by QCommandLineParser, which
// needs an application object and so a display. The texts are translated
// for the terminal (Terminal::translate).
const OptionHelp kOptionHelp[] = {
    {"--port PATH",
     QT_TRANSLATE_NOOP("CommandLine", "Also watch PATH for a Zelmo sensor (repeatable). PATH is a\n"
     "serial device or a link to one: /dev/ttyACM0, a name under\n"
     "/dev/serial/by-id/, the terminal of zelmo-sim. It need not\n"
     "exist yet: it is opened when it appears, and its going away\n"
     "counts as an unplug.")},
    {"--config FILE", QT_TRANSLATE_NOOP("CommandLine", "Use FILE as the settings file instead of\n"
                      "$XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini.")},
    {"--backend NAME", QT_TRANSLATE_NOOP("CommandLine", "Turn monitors through NAME: x11 (xrandr), wlroots\n"
                         "(wlr-randr), kde (kscreen-doctor) or gnome (Mutter), instead\n"
                         "of the family found at start.")},
    {"--check", QT_TRANSLATE_NOOP("CommandLine", "Check everything kvZelmo needs (display, xrandr, monitors,\n"
                "adapters, brltty, settings file, tray), print one line\n"
                "each and exit; status 1 when monitors cannot be turned.")},
    {"--status", QT_TRANSLATE_NOOP("CommandLine", "Print one line per sensor of the running kvZelmo: identifier,\n"
                 "port, monitor, direction, rotation and whether it is on.")},
    {"--json", QT_TRANSLATE_NOOP("CommandLine", "With --check: print one JSON document instead (each check's\n"
               "name, status, message and remedy; family, monitors, adapters).")},
    {"--json", QT_TRANSLATE_NOOP("CommandLine", "With --status: print JSON instead, with the rotation lock.")},
    {"--monitor", QT_TRANSLATE_NOOP("CommandLine", "Print one line each time the running kvZelmo turns a\n"
                  "monitor, until Ctrl-C.")},
    {"--lock", QT_TRANSLATE_NOOP("CommandLine", "Lock rotation in the running kvZelmo (kept, like the\n"
               "settings dialog's \"disable all sensors\").")},
    {"--unlock", QT_TRANSLATE_NOOP("CommandLine", "Unlock rotation in the running kvZelmo.")},
    {"-h, --help", QT_TRANSLATE_NOOP("CommandLine", "Show this help and exit.")},
    {"-v, --version", QT_TRANSLATE_NOOP("CommandLine", "Show the version and exit.")},
};

QString HelpText(const QString& program)
{
    // Translated under the same "CommandLine" context the strings were marked with; a different
    // context would miss the translations.
    QString text = Terminal::translate("CommandLine", "Usage: %1 [options]\n\n"
                                  "Turns monitors with the Zelmo orientation sensors stuck on them.\n"
                                  "It sits in the system tray; settings and pairings are kept in\n"
                                  "$XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini (~/.config/kvZelmo/ by default).\n\n"
                                  "Options:\n")
                       .arg(program);
    for (const OptionHelp& option : kOptionHelp) {
        // Translated first and then split, so a translation may use a different number of lines
        // than the source text.
        const QStringList lines = Terminal::translate("CommandLine", option.description).split('\n');
        // The names are left-justified in 16 columns after two spaces, so the first description
        // line starts at column 18. A name of 16 characters or more would run into its
        // description.
        text += QStringLiteral("  %1").arg(QString::fromLatin1(option.names), -16);
        text += lines.first() + '\n';
        // Continuation lines get 18 spaces so they line up under the first line.
        for (int i = 1; i < lines.size(); ++i)
            text += QString(18, ' ') + lines[i] + '\n';
    }
    return text;
}

QString ProgramName(const QStringList& arguments)
{
    // Only the base name appears in messages, e.g. "/opt/x/tool" gives "tool"; an empty list falls
    // back to the fixed name.
    return arguments.isEmpty() ? QStringLiteral("kvzelmo") : QFileInfo(arguments.first()).fileName();
}

}  // namespace

ParsedCommandLine ParseCommandLine(const QStringList& arguments)
{
    // The options carry no descriptions, since the parser's own help is never used. The value
    // names only tell the parser which options take a value.
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption config(QStringLiteral("config"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption check(QStringLiteral("check"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption backend(QStringLiteral("backend"), QString(), QStringLiteral("FAMILY"));
    const QCommandLineOption status(QStringLiteral("status"));
    const QCommandLineOption monitor(QStringLiteral("monitor"));
    const QCommandLineOption lock(QStringLiteral("lock"));
    const QCommandLineOption unlock(QStringLiteral("unlock"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({port, config, check, json, backend, status, monitor, lock, unlock, help, version});

    ParsedCommandLine result;
    const QString program = ProgramName(arguments);
    // Every usage error ends with this hint.
    const QString tryHelp = Terminal::translate("CommandLine", "Try '%1 --help' for the options.").arg(program) + '\n';
    // Unknown options and a value-taking option without its value fail here, before help is looked
    // at: "--help --bogus" is a usage error.
    if (!parser.parse(arguments)) {
        result.action = ParsedCommandLine::Action::UsageError;
        result.text = QStringLiteral("%1: %2\n").arg(program, parser.errorText()) + tryHelp;
        return result;
    }
    // Help wins over version and over every later check once parsing has succeeded.
    if (parser.isSet(help)) {
        result.action = ParsedCommandLine::Action::ShowText;
        result.text = HelpText(program);
        return result;
    }
    if (parser.isSet(version)) {
        result.action = ParsedCommandLine::Action::ShowText;
        result.text = QStringLiteral("kvZelmo %1\n").arg(QString::fromLatin1(kApplicationVersion));
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.action = ParsedCommandLine::Action::UsageError;
        result.text = (Terminal::translate("CommandLine", "%1: unexpected argument '%2'") + '\n').arg(program, parser.positionalArguments().first()) +
                      tryHelp;
        return result;
    }
    // values() returns one entry per occurrence, so a repeated --config is caught even when both
    // name the same file.
    const QStringList configs = parser.values(config);
    if (configs.size() > 1) {
        result.action = ParsedCommandLine::Action::UsageError;
        result.text = (Terminal::translate("CommandLine", "%1: --config may be given once") + '\n').arg(program) + tryHelp;
        return result;
    }
    // Port checks run before the config value check, so with both wrong the port message is shown.
    // Repeats are kept once, in first-seen order: "--port a --port b --port a" gives a, b.
    for (const QString& path : parser.values(port)) {
        if (path.isEmpty()) {
            result.action = ParsedCommandLine::Action::UsageError;
            result.text = (Terminal::translate("CommandLine", "%1: --port needs a path") + '\n').arg(program) + tryHelp;
            return result;
        }
        if (!result.options.ports.contains(path))
            result.options.ports.append(path);
    }
    if (!configs.isEmpty()) {
        if (configs.first().isEmpty()) {
            result.action = ParsedCommandLine::Action::UsageError;
            result.text = (Terminal::translate("CommandLine", "%1: --config needs a file name") + '\n').arg(program) + tryHelp;
            return result;
        }
        result.options.configFile = configs.first();
    }
    if (parser.isSet(backend)) {
        // An empty optional means the name is not one of the supported families.
        result.options.backend = FamilyFromName(parser.value(backend));
        if (!result.options.backend) {
            result.action = ParsedCommandLine::Action::UsageError;
            result.text = (Terminal::translate("CommandLine", "%1: unknown --backend '%2'; choose one of %3") + '\n')
                              .arg(program, parser.value(backend), SupportedFamilyNames()) +
                          tryHelp;
            return result;
        }
    }
    result.options.check = parser.isSet(check);

    // At most one thing to ask of the running instance, and nothing else.
    QStringList clients;
    // Collected in this order, so with "--monitor --status" the error names --status.
    for (const QCommandLineOption* option : {&status, &monitor, &lock, &unlock})
        if (parser.isSet(*option))
            clients << QStringLiteral("--") + option->names().first();
    // --json is not counted among the others, so "--status --json" passes this check.
    const bool others = result.options.check || !result.options.ports.isEmpty() || !configs.isEmpty() ||
                        parser.isSet(backend);
    if (clients.size() > 1 || (!clients.isEmpty() && others)) {
        result.action = ParsedCommandLine::Action::UsageError;
        result.text = (Terminal::translate("CommandLine", "%1: %2 goes with no other option") + '\n')
                          .arg(program, clients.first()) + tryHelp;
        return result;
    }
    // --json alone, or with only --monitor, --lock or --unlock, is refused here.
    if (parser.isSet(json) && !result.options.check && !parser.isSet(status)) {
        result.action = ParsedCommandLine::Action::UsageError;
        result.text = (Terminal::translate("CommandLine", "%1: --json goes with --check or --status") + '\n').arg(program) + tryHelp;
        return result;
    }
    // options.json is set only for --check; with --status the JSON choice travels in the client
    // command instead.
    result.options.json = parser.isSet(json) && result.options.check;
    // At most one client option is left by now, so this chain picks it; with none, client stays
    // unset.
    if (parser.isSet(status))
        result.options.client = parser.isSet(json) ? BusClientCommand::StatusJson : BusClientCommand::Status;
    else if (parser.isSet(monitor))
        result.options.client = BusClientCommand::Monitor;
    else if (parser.isSet(lock))
        result.options.client = BusClientCommand::Lock;
    else if (parser.isSet(unlock))
        result.options.client = BusClientCommand::Unlock;
    return result;
}
