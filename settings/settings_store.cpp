#include "settings/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>
#include <algorithm>
#include <memory>

#include "settings/settings_file.h"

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

}  // namespace

QVariant ReadSetting(const QString& key, const QVariant& fallback)
{
    return SettingsReader()->value(key, fallback);
}

bool ReadSettingsBool(const QString& key, bool fallback)
{
    const QVariant value = ReadSetting(key);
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
    keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const QString& key) { return !key.startsWith(prefix); }),
               keys.end());
    return keys;
}

void SetSettingsWriteObserver(SettingsWriteObserver observer) { Observer() = std::move(observer); }

bool WriteSettings(const QVariantMap& values)
{
    const SettingsWrite write{QFileInfo(SettingsFilePath()).absoluteFilePath(), values};
    const bool written = Store(write);
    if (Observer())
        Observer()(written, write);
    return written;
}

bool RetrySettingsWrite(const SettingsWrite& write) { return Store(write); }
