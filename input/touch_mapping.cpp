#include "input/touch_mapping.h"

#include <QMetaObject>
#include <cstdio>

#include "input/touch_device_settings.h"
#include "util/surroundings.h"

namespace {

// Long enough to fold the burst of events one turn or hot-plug brings.
constexpr int kRefreshDelayMs = 50;

}  // namespace

CTouchMapping::CTouchMapping(std::unique_ptr<TouchInput> touchInput, const QString& reason, QObject* parent)
    : QObject(parent), input(std::move(touchInput)), inactiveReason(reason)
{
    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(kRefreshDelayMs);
    connect(&refreshTimer, &QTimer::timeout, this, &CTouchMapping::RefreshNow);
    if (!input)
        return;
    connect(input.get(), &TouchInput::devicesChanged, this, &CTouchMapping::DevicesChanged);
    connect(input.get(), &TouchInput::layoutChanged, this, &CTouchMapping::LayoutChanged);
    input->StartWatching();
    ScheduleRefresh();
}

CTouchMapping::~CTouchMapping() = default;

CTouchMapping* CTouchMapping::CreateForDesktop(QObject* parent)
{
    QString why;
    std::unique_ptr<TouchInput> input = CreateTouchInput(&why);
    // Wayland is no fault: its compositor does this job.
    if (!input && !IsWaylandSession())
        std::fprintf(stderr, "kvzelmo: touch and pen devices are not mapped to monitors: %s\n", qPrintable(why));
    return new CTouchMapping(std::move(input), why, parent);
}

void CTouchMapping::OutputTurned(const QString&)
{
    // Runs on a receive thread right after xrandr: map from the GUI thread,
    // with the rotation the server reports now.
    QMetaObject::invokeMethod(this, [this] { ScheduleRefresh(); }, Qt::QueuedConnection);
}

void CTouchMapping::LayoutChanged() { ScheduleRefresh(); }

void CTouchMapping::DevicesChanged() { ScheduleRefresh(); }

void CTouchMapping::ScheduleRefresh()
{
    if (input && !refreshTimer.isActive())
        refreshTimer.start();
}

bool CTouchMapping::IsPresent(const QString& device) const
{
    for (const TouchDeviceInfo& info : devices) {
        if (info.name == device)
            return true;
    }
    return false;
}

bool CTouchMapping::SetDeviceOwner(const QString& device, const QString& monitor, bool belongs)
{
    const TouchDeviceLists stored = LoadTouchDeviceLists();
    QString newOwner;
    if (belongs)
        newOwner = monitor;
    else if (owners.value(device) != monitor)
        newOwner = owners.value(device);  // not this monitor's: leave it where it is
    const bool saved = SaveTouchDeviceLists(WithDeviceOwner(stored, owners, device, newOwner, monitor));
    if (saved)
        owners = TouchDeviceOwners(LoadTouchDeviceLists(), devices, {});
    ScheduleRefresh();
    return saved;
}

void CTouchMapping::RefreshNow()
{
    refreshTimer.stop();
    if (!input)
        return;
    devices = input->Devices();
    const DisplayMonitorList monitors = input->Monitors();
    QStringList monitorNames;
    for (const DisplayMonitor& monitor : monitors)
        monitorNames.append(monitor.name);
    const TouchDeviceLists stored = LoadTouchDeviceLists();
    owners = TouchDeviceOwners(stored, devices, monitorNames);
    if (stored.isEmpty() && !owners.isEmpty()) {
        // The default pairing is stored like a chosen one, so the touchscreen
        // stays on its monitor when a second monitor is plugged in.
        SaveTouchDeviceLists(WithDeviceOwner(stored, owners, QString(), QString(), QString()));
    }

    const QSet<QString> failedBefore = failed;
    QSet<QString> seen;
    for (const TouchDeviceInfo& device : qAsConst(devices)) {
        if (seen.contains(device.name))
            continue;  // MapDevice covers every device of one name
        seen.insert(device.name);
        const DisplayMonitor* target = nullptr;
        const QString owner = owners.value(device.name);
        for (const DisplayMonitor& monitor : monitors) {
            if (!owner.isEmpty() && monitor.name == owner)
                target = &monitor;
        }
        if (!target && !mappedByUs.contains(device.name))
            continue;  // never ours: the user's own xinput settings stay
        // A device whose monitor is gone, or that left its list, covers the
        // whole screen again.
        if (input->MapDevice(device.name, target)) {
            failed.remove(device.name);
            if (target)
                mappedByUs.insert(device.name);
            else
                mappedByUs.remove(device.name);
        } else {
            failed.insert(device.name);
        }
    }
    // A device that went away takes its failure along.
    for (const QString& name : QSet<QString>(failed))
        if (!seen.contains(name))
            failed.remove(name);
    if (failed != failedBefore) {
        QStringList names = failed.values();
        names.sort();
        emit failedDevicesChanged(names);
    }
    emit changed();
}
