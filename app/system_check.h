// `kvzelmo --check`: a one-shot look at everything kvZelmo needs, for the
// command line. No window, no tray icon, no single-instance marker, so it
// may run beside a running kvZelmo.
#pragma once

#include <QStringList>
#include <optional>

#include "display/backend_choice.h"

// Prints one line per check to standard output, each starting "ok", "warn"
// or "fail", with the remedy on failure; with `json`, one JSON document with
// the same findings (app/check_report.h). Result 0 when monitors can be
// turned (no "fail" line), 1 otherwise. `extraPorts` are port paths given
// on the command line, checked like the adapters found.
// `backend` is the family named with --backend, if any.
int RunSystemCheck(int argc, char** argv, const QStringList& extraPorts = QStringList(),
                   std::optional<DisplayFamily> backend = std::nullopt, bool json = false);
