// Keeps every touch and pen device mapped onto the monitor it belongs to:
// at start, after each turn, when the monitor layout changes and when a
// device appears. All triggers meet in one short timer and one refresh.
#pragma once

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "input/touch_assignment.h"
#include "input/touch_input.h"

class CTouchMapping : public QObject {
    Q_OBJECT

public:
    // `input` may be null (Wayland, no XInput 2): then nothing is mapped and
    // `inactiveReason` says why.
    CTouchMapping(std::unique_ptr<TouchInput> input, const QString& inactiveReason, QObject* parent = nullptr);
    ~CTouchMapping() override;
    // The mapping for this desktop, watching its devices and monitors.
    static CTouchMapping* CreateForDesktop(QObject* parent);

    bool IsActive() const { return input != nullptr; }
    QString InactiveReason() const { return inactiveReason; }

    // Triggers. OutputTurned may be called from any thread.
    void OutputTurned(const QString& output);
    void LayoutChanged();
    void DevicesChanged();

    // As of the last refresh, for the dialog.
    QList<TouchDeviceInfo> Devices() const { return devices; }
    QMap<QString, QString> Owners() const { return owners; }
    bool IsPresent(const QString& device) const;
    bool Failed(const QString& device) const { return failed.contains(device); }

    // The user's choice: `device` belongs to `monitor` now (or to no monitor
    // when `belongs` is false and it belonged to `monitor`). Stored at once.
    // False when the settings file could not be written.
    bool SetDeviceOwner(const QString& device, const QString& monitor, bool belongs);

    // Maps now instead of after the short delay.
    void RefreshNow();

signals:
    // After every refresh.
    void changed();
    // The devices whose matrix could not be set, whenever that set changes.
    void failedDevicesChanged(const QStringList& devices);

private:
    void ScheduleRefresh();

    std::unique_ptr<TouchInput> input;
    QString inactiveReason;
    QTimer refreshTimer;
    QList<TouchDeviceInfo> devices;
    QMap<QString, QString> owners;
    QSet<QString> mappedByUs;  // devices whose matrix this run has set
    QSet<QString> failed;      // reported once each, until they map again
};
