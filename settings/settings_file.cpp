/*
 * Holds the settings file's path in one mutex-guarded string: SetSettingsFilePath replaces it, and
 * SettingsFilePath returns it, or the bare file name while it is empty. StandardSettingsFilePath
 * builds the per-user location, and AdoptLegacySettingsFile copies an older file to a new path
 * only while that path is still free.
 */
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

const char* const kConfigFileName = "kvZelmoConfig.ini";

namespace {

std::mutex gPathMutex;
QString gPath;  // empty: the bare name, relative to the working directory

}  // namespace

QString SettingsFilePath()
{
    std::lock_guard<std::mutex> lock(gPathMutex);
    return gPath.isEmpty() ? QString::fromLatin1(kConfigFileName) : gPath;
}

void SetSettingsFilePath(const QString& path)
{
    std::lock_guard<std::mutex> lock(gPathMutex);
    gPath = path;
}

QString StandardSettingsFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).filePath(QStringLiteral("kvZelmo/") + QString::fromLatin1(kConfigFileName));
}

bool AdoptLegacySettingsFile(const QString& target, const QString& legacy)
{
    if (QFileInfo::exists(target) || !QFileInfo(legacy).isFile())
        return false;
    // Two spellings of one file, such as a relative and an absolute one, would copy it onto
    // itself.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(legacy).absoluteFilePath())
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(legacy, target);
}
