// Writes to the settings file that say whether the file really took them.
// QSettings on its own writes later and silently; here a write is synced at
// once and its outcome goes to one observer (the home window), which shows
// a failure and writes the lost values again once the file can take them.
// GUI thread only, like every access to the settings file.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QSettings;

// One write: the file's absolute path and the values written to it.
struct SettingsWrite {
    QString filePath;
    QVariantMap values;
};

// Called after every finished write with its outcome.
using SettingsWriteObserver = std::function<void(bool written, const SettingsWrite& write)>;
void SetSettingsWriteObserver(SettingsWriteObserver observer);

// Writes what `settings` holds to its file now. Result: whether the file
// took it. `keys` are the keys this write set; their values travel to the
// observer, so that a failed write can be repeated later.
bool FinishSettingsWrite(QSettings& settings, const QStringList& keys);

// Writes `values` into the INI file at `filePath` now, without telling the
// observer. Result: whether the file took them.
bool StoreSettingValues(const QString& filePath, const QVariantMap& values);
