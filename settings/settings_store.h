// The one way to the settings file: every read and every write of a setting
// goes through these functions, on the file that settings_file.h names.
//
// Reading never changes the file. A write is synced at once and says whether
// the file took it; its outcome also goes to one observer (the home window),
// which shows a failure and writes the lost values again once the file can
// take them. GUI thread only, like every access to the settings file.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// The value of a top-level key; `fallback` when the key is absent or the
// file cannot be read. Every reader below goes through this one.
QVariant ReadSetting(const QString& key, const QVariant& fallback = QVariant());

// A boolean setting, read strictly: "true"/"false" in any case, or a whole
// number (0 false, other true); any other text reads as false.
bool ReadSettingsBool(const QString& key, bool fallback);

// An integer setting: a decimal integer; any other text (also a list such
// as "1,2") reads as 0.
int ReadSettingInt(const QString& key, int fallback);

// The top-level keys that begin with `prefix`.
QStringList SettingKeys(const QString& prefix);

// One write: the file's absolute path and the values written to it.
struct SettingsWrite {
    QString filePath;
    QVariantMap values;
};

// Called after every write through WriteSettings with its outcome.
using SettingsWriteObserver = std::function<void(bool written, const SettingsWrite& write)>;
void SetSettingsWriteObserver(SettingsWriteObserver observer);

// Writes `values` (key to value) to the settings file now and tells the
// observer. True when the file took them.
bool WriteSettings(const QVariantMap& values);

// Writes again what a failed write lost, without telling the observer.
bool RetrySettingsWrite(const SettingsWrite& write);
