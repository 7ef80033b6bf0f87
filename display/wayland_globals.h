// What a Wayland compositor says it offers: the interface names in its
// registry, read straight off its socket in one round trip. That tells the
// compositor's family (wlroots' output manager, KWin's output devices)
// without running any tool, and it cannot hang: the wait is bounded.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

// The socket WAYLAND_DISPLAY names in `env` (relative to XDG_RUNTIME_DIR
// unless absolute); empty when the environment names none.
QString WaylandSocketPath(const QProcessEnvironment& env);

// The globals' interface names; nullopt, with why, when there is no
// compositor or it does not answer within `timeoutMs`.
std::optional<QStringList> WaylandGlobals(const QProcessEnvironment& env, int timeoutMs, QString* why = nullptr);
