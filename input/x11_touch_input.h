// Touch and pen mapping on X11: XInput 2 for the devices and their
// "Coordinate Transformation Matrix", RandR for the monitors. Keeps its own
// connection to the X server, read on the GUI thread's event loop.
#pragma once

#include "input/touch_input.h"

#include <QSize>

class QSocketNotifier;
typedef struct _XDisplay Display;

class X11TouchInput : public TouchInput {
    Q_OBJECT

public:
    // Null, with `why` filled, when the display cannot be opened or lacks
    // XInput 2 or RandR 1.5.
    static std::unique_ptr<X11TouchInput> Open(QString* why);
    ~X11TouchInput() override;

    QList<TouchDeviceInfo> Devices() override;
    DisplayMonitorList Monitors() override;
    bool MapDevice(const QString& device, const DisplayMonitor* monitor) override;
    TouchMatrix MatrixFor(const DisplayMonitor& monitor) override;
    std::optional<TouchMatrix> CurrentMatrix(const QString& device) override;
    void StartWatching() override;

private:
    explicit X11TouchInput(Display* display);
    QList<int> DeviceIds(const QString& name);
    QSize ScreenSize();
    void ReadEvents();
    void ReadQueuedEventsSoon();

    Display* display = nullptr;
    int xiOpcode = 0;
    int randrEventBase = 0;
    unsigned long matrixAtom = 0;
    unsigned long floatAtom = 0;
    QSocketNotifier* notifier = nullptr;
};
