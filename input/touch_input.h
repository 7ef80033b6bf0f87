// The desktop's input devices and monitors, as far as keeping touch and pen
// devices on their monitor needs them. X11 is the one implementation: on
// Wayland the compositor maps input devices itself.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>

#include "display/display_types.h"
#include "input/touch_assignment.h"
#include "input/touch_matrix.h"

class TouchInput : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Pointer devices present now that carry a transformation matrix.
    virtual QList<TouchDeviceInfo> Devices() = 0;
    // The monitors as placed on the screen, in their current rotation.
    virtual DisplayMonitorList Monitors() = 0;
    // Points every device of that name at the monitor, or at the whole
    // screen when `monitor` is null. False when no such device took it.
    virtual bool MapDevice(const QString& device, const DisplayMonitor* monitor) = 0;
    // The matrix the monitor needs now, and a device's current one.
    virtual TouchMatrix MatrixFor(const DisplayMonitor& monitor) = 0;
    virtual std::optional<TouchMatrix> CurrentMatrix(const QString& device) = 0;
    // Starts reporting the two signals below from the event loop.
    virtual void StartWatching() = 0;

signals:
    void devicesChanged();
    void layoutChanged();
};

// The implementation for this desktop, or null (Wayland, no X display, no
// XInput 2); `why` says which.
std::unique_ptr<TouchInput> CreateTouchInput(QString* why);
