// Where a program is installed, as PATH (and, where asked, more directories)
// finds it. Answers are kept until one of the searched directories changes,
// which inotify reports without polling: a periodic check that asks again
// costs no search of the file system.
#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QStringList>

class ExecutableSearch : public QObject {
    Q_OBJECT

public:
    explicit ExecutableSearch(QObject* parent = nullptr);

    // The program's path, or empty. Searches PATH as it is now, then `more`.
    QString find(const QString& name, const QStringList& more = {});

signals:
    // A searched directory changed: an answer may differ now.
    void changed();

private:
    QFileSystemWatcher watcher;
    QHash<QString, QString> answers;  // by name, PATH and `more`
};
