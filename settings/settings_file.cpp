#include "util/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVariant>
#include <mutex>

#include "util/cutil.h"

namespace {

std::mutex gPathMutex;
QString gPath;  // empty: the bare name, relative to the working directory

const char kByteOrderMark[] = "\xEF\xBB\xBF";

QString DropByteOrderMark(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.peek(3) != QByteArray(kByteOrderMark))
        return path;
    const QByteArray content = file.readAll().mid(3);
    file.close();
    // Written whole or not at all; a file that cannot be rewritten keeps its mark.
    QSaveFile rewrite(path);
    if (rewrite.open(QIODevice::WriteOnly) && rewrite.write(content) == content.size())
        rewrite.commit();
    return path;
}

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
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(legacy).absoluteFilePath())
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(legacy, target);
}

SettingsFile::SettingsFile() : QSettings(DropByteOrderMark(SettingsFilePath()), QSettings::IniFormat) {}

bool ReadSettingsBool(const QString& key, bool fallback)
{
    const QVariant value = SettingsFile().value(key);
    if (!value.isValid())
        return fallback;
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    if (value.userType() != QMetaType::QString)
        return false;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool isNumber = false;
    const long long number = text.toLongLong(&isNumber);
    return isNumber && number != 0;
}
