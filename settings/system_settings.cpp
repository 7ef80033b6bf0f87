#include "settings/system_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "settings/settings_file.h"

namespace {

const QString kLockedKeys = QStringLiteral("lockedKeys");

// "*" stands for any text; every other character for itself.
QRegularExpression KeyPattern(const QString& entry) {
    QStringList parts = entry.split(QLatin1Char('*'));
    for (QString& part : parts)
        part = QRegularExpression::escape(part);
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))));
}

// The entries of the lockedKeys line, read from the file's text: in an INI
// file ";" starts a comment, so QSettings would keep only the first name of
// an unquoted list, and a quoted one is just as welcome. "," separates too.
QStringList LockedKeysLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QRegularExpression line(QStringLiteral("^\\s*lockedKeys\\s*=(.*)$"));
    const QRegularExpression section(QStringLiteral("^\\s*\\[(.*)\\]"));
    bool general = true;  // keys before any section header are top-level too
    QStringList entries;
    for (const QString& text : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch header = section.match(text);
        if (header.hasMatch()) {
            general = header.captured(1).trimmed() == QLatin1String("General");
            continue;
        }
        const QRegularExpressionMatch match = line.match(text);
        if (!general || !match.hasMatch())
            continue;
        entries.clear();  // the last line wins, as it does for QSettings
        QString value = match.captured(1).trimmed();
        value.remove(QLatin1Char('"'));
        for (const QString& entry : value.split(QRegularExpression(QStringLiteral("[;,]"))))
            if (!entry.trimmed().isEmpty())
                entries << entry.trimmed();
    }
    return entries;
}

}  // namespace

QString SystemSettings::FindFile(const QString& xdgConfigDirs) {
    QStringList dirs = xdgConfigDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (dirs.isEmpty())
        dirs << QStringLiteral("/etc/xdg");
    for (const QString& dir : dirs) {
        // Relative entries are not allowed in the variable; they are ignored.
        if (QDir::isRelativePath(dir))
            continue;
        const QString path = QDir(dir).filePath(QStringLiteral("kvZelmo/") + QString::fromLatin1(kConfigFileName));
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

SystemSettings SystemSettings::ForThisProcess() {
    const QString path = FindFile(qEnvironmentVariable("XDG_CONFIG_DIRS"));
    return path.isEmpty() ? SystemSettings() : SystemSettings(path);
}

SystemSettings::SystemSettings(const QString& path) : filePath(path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        readProblem = file.errorString();
        return;
    }
    file.close();
    const QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        readProblem = settings.status() == QSettings::FormatError ? QStringLiteral("not an INI file")
                                                                  : QStringLiteral("cannot be read");
        return;
    }
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    values.remove(kLockedKeys);
    for (const QString& entry : LockedKeysLine(path)) {
        lockedNames << entry;
        lockPatterns << KeyPattern(entry);
    }
}

bool SystemSettings::isLocked(const QString& key) const {
    for (const QRegularExpression& pattern : lockPatterns)
        if (pattern.match(key).hasMatch())
            return true;
    return false;
}
