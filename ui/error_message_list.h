// The messages currently up, by code, newest first. Says what changed so
// that the owner can log a message once when it appears and once when it
// goes, however often its cause is seen again meanwhile.
#pragma once

#include <QList>
#include <QString>

class ErrorMessageList {
public:
    struct Entry {
        int code;
        QString text;
    };
    enum class Change {
        None,     // the same text was already up under this code
        Added,    // a new message, now the first
        Updated,  // another text under a code already up; it keeps its place
    };

    Change add(int code, const QString& text);
    // True when a message was up under `code`; its text goes to *removedText.
    bool remove(int code, QString* removedText = nullptr);
    // Removes every message; returns them, newest first.
    QList<Entry> clear();

    const QList<Entry>& entries() const { return list; }
    bool contains(int code) const { return indexOf(code) >= 0; }
    bool isEmpty() const { return list.isEmpty(); }

private:
    int indexOf(int code) const;
    QList<Entry> list;
};
