// Settings an administrator ships with the machine: kvZelmo/kvZelmoConfig.ini
// in the first directory of $XDG_CONFIG_DIRS (default /etc/xdg) that has one.
// Its values stand in for keys the user's file does not have; its
// `lockedKeys` names keys that always read the system value and that nothing
// the user does may change: a ";"-separated list of key names and patterns
// in which "*" stands for any text ("sensorMap_*;disableAllSensor").
// The program never writes this file.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class SystemSettings {
public:
    // The system file that applies for this XDG_CONFIG_DIRS value (empty or
    // unset: /etc/xdg); empty when no directory has one.
    static QString FindFile(const QString& xdgConfigDirs);
    // The system file of this process's environment, read now.
    static SystemSettings ForThisProcess();

    SystemSettings() = default;  // no system file
    explicit SystemSettings(const QString& path);

    QString path() const { return filePath; }
    // Why the file that exists could not be read; empty when it could (or there is none).
    QString problem() const { return readProblem; }

    bool contains(const QString& key) const { return values.contains(key); }
    QVariant value(const QString& key) const { return values.value(key); }
    QStringList keys() const { return values.keys(); }
    bool isLocked(const QString& key) const;
    // The lockedKeys entries as the administrator wrote them.
    QStringList lockedKeys() const { return lockedNames; }

private:
    QString filePath;
    QString readProblem;
    QVariantMap values;
    QStringList lockedNames;
    QVector<QRegularExpression> lockPatterns;
};
