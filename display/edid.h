// Who made a monitor and which one it is, read from the EDID block the
// monitor hands its graphics card (X11 gives it as an output property).
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "display/display_types.h"

struct EdidIdentity {
    QString manufacturer;       // three-letter PNP id, such as "GSM" or "DEL"
    quint16 productCode = 0;
    quint32 serialNumber = 0;   // 0 when the maker gave none here
    QString modelName;          // "Display Product Name" text, when given
    QString serialText;         // "Display Product Serial Number" text, when given
};

// The identity in the first 128-byte block; nullopt when the blob is short,
// lacks the EDID header or fails its checksum. Never reads past the blob.
std::optional<EdidIdentity> ParseEdid(const QByteArray& blob);

// The identity as GNOME writes it too: the PNP id; the model name, or the
// product code as "0x5b09"; the serial text, or the number as "0x0001e240".
MonitorIdentity IdentityFromEdid(const EdidIdentity& edid);
