// Where the one settings file lives, and opening it.
//
// The program keeps it at $XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini, or at
// the file named with --config; the entry sets that path before the window
// exists. Until then the bare file name is used, relative to the working
// directory (what the in-process tests rely on).
#pragma once

#include <QSettings>
#include <QString>

QString SettingsFilePath();
void SetSettingsFilePath(const QString& path);

// $XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini (~/.config/kvZelmo/... by default).
QString StandardSettingsFilePath();

// Earlier versions kept the file in the working directory. When `target` does
// not exist and `legacy` does, copies it (leaving `legacy` as it is) so that
// nobody loses their pairings. True when a copy was made.
bool AdoptLegacySettingsFile(const QString& target, const QString& legacy);

// A QSettings on the settings file in INI format. A UTF-8 byte-order mark
// that an editor put in front of the file is removed first: QSettings would
// take it for part of the first key and so hide that key.
class SettingsFile : public QSettings {
public:
    SettingsFile();
};

// A boolean setting, read strictly: "true"/"false" in any case, or a whole
// number (0 false, other true); any other text reads as false. `fallback`
// when the key is absent. The one reader for every boolean key.
bool ReadSettingsBool(const QString& key, bool fallback);
