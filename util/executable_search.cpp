#include "util/executable_search.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

ExecutableSearch::ExecutableSearch(QObject* parent) : QObject(parent) {
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        answers.clear();
        emit changed();
    });
}

QString ExecutableSearch::find(const QString& name, const QStringList& more) {
    const QString path = qEnvironmentVariable("PATH");
    // PATH is part of the key, so a changed environment misses the cache instead of getting an
    // answer for the old PATH.
    const QString key = name + QLatin1Char('\n') + path + QLatin1Char('\n') + more.join(QLatin1Char(':'));
    const auto known = answers.constFind(key);
    if (known != answers.cend())
        return *known;

    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty() && !more.isEmpty())
        found = QStandardPaths::findExecutable(name, more);
    // Empty results are cached too, so a missing program is not searched for again until a watched
    // directory changes.
    answers.insert(key, found);

    QStringList directories = path.split(QDir::listSeparator(), Qt::SkipEmptyParts) + more;
    directories.removeDuplicates();
    const QStringList watched = watcher.directories();
    // Only directories that exist now are added; one created later is watched only once a later
    // search misses the cache.
    for (const QString& directory : qAsConst(directories))
        if (!watched.contains(directory) && QFileInfo(directory).isDir())
            watcher.addPath(directory);
    return found;
}
