// Settings accessors, through the one settings access point: each reads or
// writes the file at once, nothing is cached.
#include "util/cutil.h"

#include "settings/settings_store.h"

bool CUtil::GetSensorDisableStatus(const QString& idString) {
    return ReadSettingsBool(QStringLiteral("sensorID_") + idString, false);
}

SettingsWriteResult CUtil::SetSensorDisableStatus(const QString& idString, bool disabled) {
    return WriteSettings({{QStringLiteral("sensorID_") + idString, disabled}});
}

bool CUtil::IsDisableAllSensor() { return ReadSettingsBool(QStringLiteral("disableAllSensor"), false); }

void CUtil::GetSensorPasteSettings(const QString& idString, int& pasteOnSideType, int& pasteOrientationType) {
    pasteOnSideType = ReadSettingInt(idString + QStringLiteral("_pasteOnSideType"), 0);
    pasteOrientationType = ReadSettingInt(idString + QStringLiteral("_pasteOrientationType"), 0);
}

bool CUtil::IsAutoHideAfterAutoRun() { return ReadSettingsBool(QStringLiteral("autoHiddenAfterAutoRun"), true); }
