/*
 * Keeps the command-line port list free of duplicates. Each Present() call stats every path
 * afresh; stat follows symbolic links, so a link to a character device counts as present.
 */
#include "ui/watched_ports.h"

#include <QFile>
#include <sys/stat.h>

void WatchedPorts::SetPaths(const QStringList& newPaths)
{
    paths = newPaths;
    paths.removeDuplicates();
}

QStringList WatchedPorts::Present() const
{
    QStringList present;
    for (const QString& path : paths) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode))
            present.append(path);
    }
    return present;
}
