// A settings file as it may look after a crash, a bad disk or a careless
// edit: binary junk, half-valid lines and, among them, valid keys.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kvtest {

// The valid keys the file carries, with their values as stored.
QList<QPair<QString, QString>> GarbageFileKeys();

// `junkBytes` of junk around the keys. Deterministic.
QByteArray GarbageSettingsFile(int junkBytes = 4096);

}  // namespace kvtest
