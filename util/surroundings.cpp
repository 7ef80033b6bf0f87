/*
 * Answers three questions about the system: whether the session is Wayland, whether brltty is
 * installed, and whether a brltty process is running. The checks share no state.
 */
#include "util/surroundings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "util/executable_search.h"

bool IsWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0 ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool IsBrlttyInstalled(ExecutableSearch* search) {
    const QString name = QStringLiteral("brltty");
    const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    if (search)
        return !search->find(name, sbin).isEmpty();
    // Without a search object, PATH is tried first and then the sbin directories.
    return !QStandardPaths::findExecutable(name).isEmpty() || !QStandardPaths::findExecutable(name, sbin).isEmpty();
}

bool IsBrlttyRunning() {
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        // Only entries with a leading digit are process directories; names like "self" are
        // skipped.
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        // The comm file ends in a newline, hence trimmed(). Entries that cannot be opened, such as
        // processes that have exited, are passed over.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "brltty")
            return true;
    }
    return false;
}
