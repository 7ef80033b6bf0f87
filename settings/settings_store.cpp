#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QDateTime>
#include <algorithm>
#include <memory>
#include <mutex>

#include "settings/settings_file.h"
#include "settings/system_settings.h"

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

SettingsWriteObserver& Observer()
{
    static SettingsWriteObserver observer;
    return observer;
}

// QSettings on the settings file, for reading only. QSettings skips a UTF-8
// byte-order mark that an editor put in front of a section header, but in
// front of a key it takes the mark for part of the key's name and so hides
// the key. Such a file is read from a copy without the mark: reading leaves
// the file itself as it is.
class SettingsReader {
public:
    SettingsReader()
    {
        QString path = SettingsFilePath();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.peek(kByteOrderMark.size()) == kByteOrderMark) {
            copy.setFileTemplate(QDir::temp().filePath(QStringLiteral("kvzelmo-settings-XXXXXX.ini")));
            const QByteArray content = file.readAll().mid(kByteOrderMark.size());
            if (copy.open() && copy.write(content) == content.size() && copy.flush())
                path = copy.fileName();
        }
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    QSettings* operator->() { return settings.get(); }

private:
    QTemporaryFile copy;  // outlives `settings`, which is declared after it
    std::unique_ptr<QSettings> settings;
};

// A write rewrites the whole file anyway; the mark goes first, so that the
// first key keeps its name when QSettings writes it back. A file that cannot
// be rewritten keeps its mark (and the write after this fails as well).
void DropByteOrderMark(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.peek(kByteOrderMark.size()) != kByteOrderMark)
        return;
    const QByteArray content = file.readAll().mid(kByteOrderMark.size());
    file.close();
    QSaveFile rewrite(path);
    if (rewrite.open(QIODevice::WriteOnly) && rewrite.write(content) == content.size())
        rewrite.commit();
}

// Every write of the program ends here. FormatError only means the file held
// lines QSettings could not parse; it still writes the file then.
// AccessError is the write that did not happen.
bool Store(const SettingsWrite& write)
{
    DropByteOrderMark(write.filePath);
    QSettings settings(write.filePath, QSettings::IniFormat);
    for (auto it = write.values.cbegin(); it != write.values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
    return settings.status() != QSettings::AccessError;
}

// The system file, read again only when it changed (or another one applies).
const SystemSettings& CurrentSystemSettings()
{
    static std::mutex mutex;
    static SystemSettings current;
    static QString stamp;
    std::lock_guard<std::mutex> lock(mutex);
    const QString path = SystemSettings::FindFile(qEnvironmentVariable("XDG_CONFIG_DIRS"));
    const QFileInfo info(path);
    const QString now = path.isEmpty() ? QString()
                                       : path + QLatin1Char('|') +
                                             QString::number(info.lastModified().toMSecsSinceEpoch()) +
                                             QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
                                             QString::number(info.isReadable());
    if (now != stamp) {
        current = path.isEmpty() ? SystemSettings() : SystemSettings(path);
        stamp = now;
    }
    return current;
}

// A stored boolean, read strictly: "true"/"false" in any case, or a whole
// number (0 false, other true); any other text reads as false.
bool StoredBool(const QVariant& value)
{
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

// Whether `wanted` is what a key reading `current` means already, as the
// readers below take it ("1" is true for a boolean).
bool SameSettingValue(const QVariant& current, const QVariant& wanted)
{
    if (!current.isValid())
        return false;
    if (wanted.userType() == QMetaType::Bool)
        return StoredBool(current) == wanted.toBool();
    if (wanted.userType() == QMetaType::Int) {
        bool ok = false;
        const int number = current.toInt(&ok);
        return ok && number == wanted.toInt();
    }
    if (current.userType() == QMetaType::QStringList || wanted.userType() == QMetaType::QStringList)
        return current.toStringList() == wanted.toStringList();
    return current.toString() == wanted.toString();
}

}  // namespace

QVariant ReadSetting(const QString& key, const QVariant& fallback)
{
    const SystemSettings& system = CurrentSystemSettings();
    if (!system.isLocked(key)) {
        const QVariant own = SettingsReader()->value(key);
        if (own.isValid())
            return own;
    }
    return system.contains(key) ? system.value(key) : fallback;
}

bool IsSettingLocked(const QString& key) { return CurrentSystemSettings().isLocked(key); }

bool ReadSettingsBool(const QString& key, bool fallback)
{
    const QVariant value = ReadSetting(key);
    return value.isValid() ? StoredBool(value) : fallback;
}

int ReadSettingInt(const QString& key, int fallback)
{
    const QVariant value = ReadSetting(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}

QStringList SettingKeys(const QString& prefix)
{
    QStringList keys = SettingsReader()->childKeys();
    for (const QString& key : CurrentSystemSettings().keys())
        if (!keys.contains(key))
            keys.append(key);
    keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const QString& key) { return !key.startsWith(prefix); }),
               keys.end());
    return keys;
}

void SetSettingsWriteObserver(SettingsWriteObserver observer) { Observer() = std::move(observer); }

SettingsWriteResult WriteSettings(const QVariantMap& values)
{
    const QString path = QFileInfo(SettingsFilePath()).absoluteFilePath();
    SettingsWrite changes{path, {}};
    SettingsWriteResult result;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (SameSettingValue(ReadSetting(it.key()), it.value()))
            continue;
        if (IsSettingLocked(it.key()))
            result.lockedKeys << it.key();
        else
            changes.values.insert(it.key(), it.value());
    }
    if (!result.lockedKeys.isEmpty()) {
        result.kind = SettingsWriteResult::Kind::Locked;
        return result;
    }
    const bool written = changes.values.isEmpty() || Store(changes);
    if (!written)
        result.kind = SettingsWriteResult::Kind::Failed;
    // On success every value asked for is in effect, the unchanged ones too,
    // so that an older failed write of the same keys is not repeated.
    if (Observer())
        Observer()(written, written ? SettingsWrite{path, values} : changes);
    return result;
}

bool RetrySettingsWrite(const SettingsWrite& write) { return Store(write); }
