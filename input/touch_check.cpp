/*
 * Builds the check lines for touch and pen devices. It opens the desktop's touch input, reads its
 * devices and monitors, and takes owners from the stored lists. For each device it says whether
 * its current matrix matches the one its monitor needs. When no input opens, a single line gives
 * the reason, flagged as a problem except in a Wayland session.
 */
#include "input/touch_check.h"

#include "input/touch_device_settings.h"
#include "input/touch_input.h"
#include "util/surroundings.h"
#include "util/ui_language.h"

namespace {

QString KindText(TouchDeviceKind kind)
{
    switch (kind) {
    case TouchDeviceKind::Touchscreen: return Terminal::translate("TouchCheck", "touchscreen");
    case TouchDeviceKind::Pen: return Terminal::translate("TouchCheck", "pen");
    case TouchDeviceKind::Other: break;
    }
    return Terminal::translate("TouchCheck", "other pointer");
}

}  // namespace

QList<TouchCheckLine> TouchDeviceCheckLines()
{
    QString why;
    std::unique_ptr<TouchInput> input = CreateTouchInput(&why);
    if (!input)
        return {{!IsWaylandSession(), Terminal::translate("TouchCheck", "touch and pen: not mapped by kvZelmo (%1)").arg(why)}};

    const QList<TouchDeviceInfo> devices = input->Devices();
    const DisplayMonitorList monitors = input->Monitors();
    QStringList names;
    for (const DisplayMonitor& monitor : monitors)
        names.append(monitor.name);
    const QMap<QString, QString> owners = TouchDeviceOwners(LoadTouchDeviceLists(), devices, names);

    QList<TouchCheckLine> lines;
    // Several devices can share one name, and one line per name is enough.
    QStringList listed;
    for (const TouchDeviceInfo& device : devices) {
        const QString owner = owners.value(device.name);
        // Other pointers (mice, XTEST) only when a list names them.
        if ((device.kind == TouchDeviceKind::Other && owner.isEmpty()) || listed.contains(device.name))
            continue;
        listed.append(device.name);
        QString where = Terminal::translate("TouchCheck", "no monitor (whole screen)");
        for (const DisplayMonitor& monitor : monitors) {
            // Only the owner's monitor, if it is present, can replace the default "whole screen"
            // text.
            if (monitor.name != owner || owner.isEmpty())
                continue;
            const std::optional<TouchMatrix> now = input->CurrentMatrix(device.name);
            // SameTouchMatrix allows a small float tolerance. A device whose current matrix cannot
            // be read counts as not mapped yet.
            const bool inPlace = now && SameTouchMatrix(*now, input->MatrixFor(monitor));
            where = (inPlace ? Terminal::translate("TouchCheck", "%1, mapped")
                             : Terminal::translate("TouchCheck", "%1, not mapped yet (kvZelmo maps it while it runs)"))
                        .arg(owner);
        }
        // The owner comes from a stored list but is not among the monitors now, so the loop above
        // matched nothing. This replaces the whole-screen text.
        if (!owner.isEmpty() && !names.contains(owner))
            where = Terminal::translate("TouchCheck", "%1 (monitor absent)").arg(owner);
        lines.append({false, Terminal::translate("TouchCheck", "touch and pen: \"%1\" (%2) -> %3")
                                 .arg(device.name, KindText(device.kind), where)});
    }
    // Reached when every device was an unlisted other pointer, or none was found.
    if (lines.isEmpty())
        lines.append({false, Terminal::translate("TouchCheck", "touch and pen: no touchscreen or pen found")});
    return lines;
}
