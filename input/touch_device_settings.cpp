#include "input/touch_device_settings.h"

#include <QSettings>
#include <QVariant>

#include "util/cutil.h"

namespace {

const QString kKeyPrefix = QStringLiteral("touchDevices_");

QSettings::Status Write(const TouchDeviceLists& lists)
{
    QSettings settings(QString::fromLatin1(kConfigFileName), QSettings::IniFormat);
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        settings.setValue(kKeyPrefix + it.key(), it.value().join(QLatin1Char(';')));
    settings.sync();
    return settings.status();
}

}  // namespace

TouchDeviceLists LoadTouchDeviceLists()
{
    TouchDeviceLists lists;
    QSettings settings(QString::fromLatin1(kConfigFileName), QSettings::IniFormat);
    const QStringList keys = settings.childKeys();
    for (const QString& key : keys) {
        if (!key.startsWith(kKeyPrefix) || key.size() == kKeyPrefix.size())
            continue;
        const QVariant value = settings.value(key);
        // Written by hand without quotes, a name with a comma reads as a list.
        const QString text = value.type() == QVariant::StringList
                                 ? value.toStringList().join(QLatin1Char(','))
                                 : value.toString();
        QStringList names;
        for (const QString& part : text.split(QLatin1Char(';'))) {
            const QString name = part.trimmed();
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
        lists.insert(key.mid(kKeyPrefix.size()), names);
    }
    return lists;
}

bool SaveTouchDeviceLists(const TouchDeviceLists& lists)
{
    return Write(lists) == QSettings::NoError;
}
