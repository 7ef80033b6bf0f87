// The findings of `kvzelmo --check`, gathered once and then printed either
// as text (one line per check) or as one JSON document for monitoring
// tools. Both come from the same list.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

enum class CheckStatus { Ok, Warn, Fail };

struct CheckResult {
    QString name;     // stable identifier, such as "xrandr" or "settings-file"
    CheckStatus status = CheckStatus::Ok;
    QString message;  // what was found
    QString remedy;   // what to do about it; empty when nothing needs doing
};

// A sensor adapter as the check found it.
struct CheckedAdapter {
    QString path;
    QString maker;    // the adapter's manufacturer text; empty for a --port path
    bool usable = false;
    QString problem;  // why it cannot be opened
};

class CheckReport {
public:
    void add(const QString& name, CheckStatus status, const QString& message, const QString& remedy = QString());

    QList<CheckResult> checks;
    QString family;         // the desktop family that turns monitors; empty when none answers
    QStringList monitors;   // as that family lists them
    QList<CheckedAdapter> adapters;

    bool failed() const;
    // "ok  " / "warn" / "fail", the message and, after "; ", the remedy; one line each.
    QByteArray text() const;
    // {"status", "family", "monitors", "adapters", "checks": [{name, status, message, remedy}]}
    QByteArray json() const;
};
