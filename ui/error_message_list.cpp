/*
 * Keeps the shown messages by code, newest first, found by linear search.
 */
#include "ui/error_message_list.h"

int ErrorMessageList::indexOf(int code) const {
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).code == code)
            return i;
    }
    return -1;
}

ErrorMessageList::Change ErrorMessageList::add(int code, const QString& text) {
    const int index = indexOf(code);
    if (index < 0) {
        // Only a new code is prepended, which is what keeps the list newest first.
        list.prepend({code, text});
        return Change::Added;
    }
    if (list.at(index).text == text)
        return Change::None;
    list[index].text = text;
    return Change::Updated;
}

bool ErrorMessageList::remove(int code, QString* removedText) {
    const int index = indexOf(code);
    if (index < 0)
        return false;
    if (removedText)
        *removedText = list.at(index).text;
    list.removeAt(index);
    return true;
}

QList<ErrorMessageList::Entry> ErrorMessageList::clear() {
    QList<Entry> removed;
    // The swap returns the old entries and leaves the list empty in one step.
    removed.swap(list);
    return removed;
}
