// Which monitor each touch or pen device belongs to. Pure: the stored lists,
// the devices and monitors present in, owners out.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

enum class TouchDeviceKind {
    Touchscreen,  // a direct-touch device
    Pen,          // absolute pointer: pen, stylus, tablet
    Other,        // anything else that carries the matrix (XTEST, mice)
};

struct TouchDeviceInfo {
    QString name;
    TouchDeviceKind kind = TouchDeviceKind::Other;
};

// Monitor name -> device names, as stored. A monitor whose key exists with an
// empty list counts as a choice too ("no devices here").
using TouchDeviceLists = QMap<QString, QStringList>;

// Device name -> monitor name. Stored lists win; a device named under two
// monitors belongs to the first in name order. With nothing stored at all,
// the one touchscreen of a one-monitor desktop belongs to that monitor.
QMap<QString, QString> TouchDeviceOwners(const TouchDeviceLists& stored, const QList<TouchDeviceInfo>& present,
                                         const QStringList& monitors);

// The lists after the user's choice: `device` leaves every list and, when
// `monitor` is not empty, joins that monitor's. Starts from the owners in
// force, so a default pairing is kept as an explicit one. `editedMonitor`'s
// key is always kept, so unticking the last device is remembered.
TouchDeviceLists WithDeviceOwner(const TouchDeviceLists& stored, const QMap<QString, QString>& owners,
                                 const QString& device, const QString& monitor, const QString& editedMonitor);
