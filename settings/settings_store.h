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

// Besides the user's file, an administrator's system file may give values
// and lock keys (settings/system_settings.h): a key the user's file does not
// have reads the system value; a locked key always reads the system value,
// and a write that would change it is refused. The user's file only ever
// receives values the user changed.

// The value of a top-level key: the user's, else the system's; `fallback`
// when neither file has it (or cannot be read). Every reader below goes
// through this one.
QVariant ReadSetting(const QString& key, const QVariant& fallback = QVariant());

// Whether the administrator locked the key: it reads the system value and
// no write changes it. Controls that would change it are shown disabled.
bool IsSettingLocked(const QString& key);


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

// What became of a write; true only when the values are in effect.
struct SettingsWriteResult {
    enum class Kind { Written, Failed, Locked };
    Kind kind = Kind::Written;
    QStringList lockedKeys;  // Locked: the locked keys the write would have changed

    operator bool() const { return kind == Kind::Written; }
    bool locked() const { return kind == Kind::Locked; }
};

// Writes `values` (key to value) to the settings file now and tells the
// observer. A value that equals what the key reads already is not written
// (so a system value never lands in the user's file by itself). A write that
// would change a locked key writes nothing and says Locked; the observer is
// not told.
SettingsWriteResult WriteSettings(const QVariantMap& values);

// Writes again what a failed write lost, without telling the observer.
bool RetrySettingsWrite(const SettingsWrite& write);
