// The stored touch and pen lists: one key per monitor, "touchDevices_" and
// the monitor's name, valued with the device names joined by ';'.
#pragma once

#include "input/touch_assignment.h"

TouchDeviceLists LoadTouchDeviceLists();
// Writes every monitor's list of `lists`; keys of monitors not in it stay.
// False when the settings file could not be written.
bool SaveTouchDeviceLists(const TouchDeviceLists& lists);
