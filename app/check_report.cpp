/*
 * Collects check results in the order they are added. It renders the same list either as aligned
 * text lines or as one indented JSON document with the worst status on top.
 */
#include "app/check_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// Fail, and any value outside the enum, fall through to "fail".
QString StatusWord(CheckStatus status) {
    switch (status) {
    case CheckStatus::Ok:
        return QStringLiteral("ok");
    case CheckStatus::Warn:
        return QStringLiteral("warn");
    case CheckStatus::Fail:
        break;
    }
    return QStringLiteral("fail");
}

}  // namespace

void CheckReport::add(const QString& name, CheckStatus status, const QString& message, const QString& remedy) {
    checks.append({name, status, message, remedy});
}

bool CheckReport::failed() const {
    // Only a Fail makes the report failed; any number of Warn results do not.
    return std::any_of(checks.cbegin(), checks.cend(),
                       [](const CheckResult& check) { return check.status == CheckStatus::Fail; });
}

QByteArray CheckReport::text() const {
    QByteArray out;
    for (const CheckResult& check : checks) {
        QString line = check.message;
        if (!check.remedy.isEmpty()) {
            // Chinese texts take the full-width semicolon.
            const bool chinese = std::any_of(check.remedy.cbegin(), check.remedy.cend(),
                                             [](QChar c) { return c.unicode() >= 0x2E80; });
            line = check.message + (chinese ? QStringLiteral("；") : QStringLiteral("; ")) + check.remedy;
        }
        // Padded to four characters so the messages line up. For example, Warn with message "no
        // tray" and remedy "start one" gives "warn no tray; start one".
        line = StatusWord(check.status).leftJustified(4) + QLatin1Char(' ') + line;
        out += line.toUtf8() + '\n';
    }
    return out;
}

QByteArray CheckReport::json() const {
    CheckStatus worst = CheckStatus::Ok;
    QJsonArray checkList;
    for (const CheckResult& check : checks) {
        // std::max relies on the enum order Ok, Warn, Fail; an empty report's status is "ok".
        worst = std::max(worst, check.status);
        checkList.append(QJsonObject{{QStringLiteral("name"), check.name},
                                     {QStringLiteral("status"), StatusWord(check.status)},
                                     {QStringLiteral("message"), check.message},
                                     {QStringLiteral("remedy"), check.remedy}});
    }
    QJsonArray adapterList;
    for (const CheckedAdapter& adapter : adapters)
        adapterList.append(QJsonObject{{QStringLiteral("path"), adapter.path},
                                       {QStringLiteral("maker"), adapter.maker},
                                       {QStringLiteral("usable"), adapter.usable},
                                       {QStringLiteral("problem"), adapter.problem}});
    const QJsonObject document{
        {QStringLiteral("status"), StatusWord(worst)},
        {QStringLiteral("family"), family.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(family)},
        {QStringLiteral("monitors"), QJsonArray::fromStringList(monitors)},
        {QStringLiteral("adapters"), adapterList},
        {QStringLiteral("checks"), checkList},
    };
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}
