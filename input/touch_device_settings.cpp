/*
 * Loads and saves the per-monitor device lists as settings keys made of the prefix and the monitor
 * name, each holding device names joined by ';'.
 */
#include "input/touch_device_settings.h"

#include <QVariant>

#include "settings/settings_store.h"

namespace {

const QString kKeyPrefix = QStringLiteral("touchDevices_");

}  // namespace

TouchDeviceLists LoadTouchDeviceLists()
{
    TouchDeviceLists lists;
    const QStringList keys = SettingKeys(kKeyPrefix);
    for (const QString& key : keys) {
        // A key that is only the prefix names no monitor.
        if (key.size() == kKeyPrefix.size())
            continue;
        const QVariant value = ReadSetting(key);
        // Written by hand without quotes, a name with a comma reads as a list.
        const QString text = value.type() == QVariant::StringList
                                 ? value.toStringList().join(QLatin1Char(','))
                                 : value.toString();
        QStringList names;
        // Trims each part and drops empty and repeated ones: " Pen ; ;Pen;Touch" gives ["Pen",
        // "Touch"].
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
    QVariantMap values;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it)
        values.insert(kKeyPrefix + it.key(), it.value().join(QLatin1Char(';')));
    return WriteSettings(values);
}
