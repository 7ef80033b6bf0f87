#include "util/settings_store.h"

#include <QFileInfo>
#include <QSettings>

namespace {

SettingsWriteObserver& Observer() {
    static SettingsWriteObserver observer;
    return observer;
}

// FormatError only means the file held lines QSettings could not parse; it
// still writes the file then. AccessError is the write that did not happen.
bool Synced(QSettings& settings) {
    settings.sync();
    return settings.status() != QSettings::AccessError;
}

}  // namespace

void SetSettingsWriteObserver(SettingsWriteObserver observer) { Observer() = std::move(observer); }

bool FinishSettingsWrite(QSettings& settings, const QStringList& keys) {
    SettingsWrite write;
    write.filePath = QFileInfo(settings.fileName()).absoluteFilePath();
    for (const QString& key : keys)
        write.values.insert(key, settings.value(key));
    const bool written = Synced(settings);
    if (Observer())
        Observer()(written, write);
    return written;
}

bool StoreSettingValues(const QString& filePath, const QVariantMap& values) {
    QSettings settings(filePath, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    return Synced(settings);
}
