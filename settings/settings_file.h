// Where the one settings file lives.
//
// The program keeps it at $XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini, or at
// the file named with --config; the entry chooses that path once, before the
// window exists, and every read and write (settings/settings_store.h) uses
// it. Until then the bare file name is used, relative to the working
// directory (what the in-process tests rely on).
#pragma once

#include <QString>

// The settings file's name: "kvZelmoConfig.ini".
extern const char* const kConfigFileName;

QString SettingsFilePath();
void SetSettingsFilePath(const QString& path);

// $XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini (~/.config/kvZelmo/... by default).
QString StandardSettingsFilePath();

// Earlier versions kept the file in the working directory. When `target` does
// not exist and `legacy` does, copies it (leaving `legacy` as it is) so that
// nobody loses their pairings. True when a copy was made.
bool AdoptLegacySettingsFile(const QString& target, const QString& legacy);
