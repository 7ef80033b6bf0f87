// The program's command line: what the user asked for, or why it cannot be
// understood. Parsed before anything else starts, so --help, --version and
// a mistyped option never need a display or open a window.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/bus_client.h"
#include "display/backend_choice.h"

struct CommandLineOptions {
    // Extra ports watched besides the adapters the scan finds (--port, repeatable).
    QStringList ports;
    // Settings file named with --config; empty for the standard place.
    QString configFile;
    // --check: look at everything kvZelmo needs, print the findings, exit.
    bool check = false;
    // --json (with --check): the findings as one JSON document.
    bool json = false;
    // --backend: the desktop family that turns the monitors; unset to choose at start.
    std::optional<DisplayFamily> backend;
    // --status [--json], --monitor, --lock, --unlock: talk to the running instance.
    std::optional<BusClientCommand> client;
};

struct ParsedCommandLine {
    enum class Action {
        Run,        // start the program with `options`
        ShowText,   // print `text` to standard output, exit 0 (--help, --version)
        UsageError  // print `text` to standard error, exit 2
    };
    Action action = Action::Run;
    CommandLineOptions options;
    QString text;
};

// `arguments` as QCoreApplication::arguments() gives them, program name first.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);
