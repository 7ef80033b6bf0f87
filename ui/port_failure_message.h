// Which panel message a refused or ended port session calls for.
#pragma once

#include <QString>

#include "serial/serial_failure.h"

// kPortNoPermissionCode, kPortBusyCode or kPortOpenFailedCode for a port
// that could not be opened or set up, kNoSensorAnswersCode for a device that
// never identified itself; 0 for anything else (nothing failed, or the device
// went away, which the port scan notices by itself).
int PortFailureCode(const SerialFailure& failure);

// The system's words for errno `error`.
QString SystemReason(int error);
