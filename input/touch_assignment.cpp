/*
 * Works out which monitor owns each touch device, and rewrites the stored lists after a user's
 * pick. Both are pure functions over maps. TouchDeviceOwners reads the stored lists, or falls back
 * to a one-touchscreen default; WithDeviceOwner starts from those owners when nothing is stored.
 */
#include "input/touch_assignment.h"

QMap<QString, QString> TouchDeviceOwners(const TouchDeviceLists& stored, const QList<TouchDeviceInfo>& present,
                                         const QStringList& monitors)
{
    QMap<QString, QString> owners;
    if (!stored.isEmpty()) {
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            for (const QString& device : it.value()) {
                // QMap walks keys in ascending order, so a device listed under "DP-1" and "HDMI-1"
                // goes to "DP-1".
                if (!owners.contains(device))
                    owners.insert(device, it.key());
            }
        }
        return owners;
    }
    if (monitors.size() != 1)
        return owners;
    QString touchscreen;
    int touchscreens = 0;
    for (const TouchDeviceInfo& device : present) {
        // Each entry is compared with the last counted name, so entries sharing a name back to
        // back count once: "Pad", "Pad" gives one touchscreen.
        if (device.kind == TouchDeviceKind::Touchscreen && device.name != touchscreen) {
            touchscreen = device.name;
            ++touchscreens;
        }
    }
    if (touchscreens == 1)
        owners.insert(touchscreen, monitors.first());
    return owners;
}

TouchDeviceLists WithDeviceOwner(const TouchDeviceLists& stored, const QMap<QString, QString>& owners,
                                 const QString& device, const QString& monitor, const QString& editedMonitor)
{
    TouchDeviceLists lists = stored;
    // Without this seeding, the first save would store only the edited device and lose the default
    // pairing.
    if (lists.isEmpty()) {
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            lists[it.value()].append(it.key());
    }
    for (auto it = lists.begin(); it != lists.end(); ++it)
        it.value().removeAll(device);
    if (!monitor.isEmpty())
        lists[monitor].append(device);
    if (!editedMonitor.isEmpty() && !lists.contains(editedMonitor))
        lists.insert(editedMonitor, QStringList());
    return lists;
}
