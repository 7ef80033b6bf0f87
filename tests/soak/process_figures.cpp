/*
 * Reads what the running process holds from /proc/self: the entry counts of fd and task give
 * descriptors and threads, and the VmRSS line of status gives resident memory in kB. The two
 * listing helpers walk the same directories for failure messages, one reading each descriptor's
 * link target, the other each thread's comm name.
 */
#include "process_figures.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

namespace kvtest {

namespace {

QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
}

long ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

}  // namespace

ProcessFigures CurrentProcessFigures() {
    ProcessFigures figures;
    // Listing the directory opens one descriptor of its own, the same each time.
    figures.descriptors = Entries(QStringLiteral("/proc/self/fd")).size();
    figures.threads = Entries(QStringLiteral("/proc/self/task")).size();
    figures.residentKb = ResidentKb();
    return figures;
}

QStringList OpenDescriptorTargets() {
    QStringList targets;
    for (const QString& fd : Entries(QStringLiteral("/proc/self/fd")))
    {
        char target[512] = {};
        const QByteArray link = QStringLiteral("/proc/self/fd/%1").arg(fd).toLocal8Bit();
        // readlink writes no terminating zero, so the buffer starts zeroed with one byte spare,
        // and a failed call (-1) leaves an empty target.
        const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
        targets << fd + " -> " + QString::fromLocal8Bit(target, length > 0 ? int(length) : 0);
    }
    return targets;
}

QStringList ThreadNames() {
    QStringList names;
    for (const QString& task : Entries(QStringLiteral("/proc/self/task"))) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        names << task + " " + (comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : "?");
    }
    return names;
}

}  // namespace kvtest
