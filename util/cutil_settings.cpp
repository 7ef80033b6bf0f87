// Settings accessors. Every access opens its own QSettings on the settings
// file and drops it before returning, so the file is written at once and
// never cached.
#include "util/cutil.h"

#include <QSettings>
#include <QVariant>

#include "util/settings_file.h"
#include "util/settings_store.h"

const char* const kConfigFileName = "kvZelmoConfig.ini";

namespace {

// Text that is not a decimal integer (also a list such as "1,2") reads as 0.
int ReadInt(QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (!value.isValid()) return 0;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : 0;
}

}  // namespace

bool CUtil::GetSensorDisableStatus(const QString& idString) {
    return ReadSettingsBool(QStringLiteral("sensorID_") + idString, false);
}

bool CUtil::SetSensorDisableStatus(const QString& idString, bool disabled) {
    SettingsFile settings;
    const QString key = QStringLiteral("sensorID_") + idString;
    settings.setValue(key, disabled);
    return FinishSettingsWrite(settings, {key});
}

bool CUtil::IsDisableAllSensor() { return ReadSettingsBool(QStringLiteral("disableAllSensor"), false); }

void CUtil::GetSensorPasteSettings(const QString& idString, int& pasteOnSideType, int& pasteOrientationType) {
    SettingsFile settings;
    pasteOnSideType = ReadInt(settings, idString + QStringLiteral("_pasteOnSideType"));
    pasteOrientationType = ReadInt(settings, idString + QStringLiteral("_pasteOrientationType"));
}

bool CUtil::IsAutoHideAfterAutoRun() { return ReadSettingsBool(QStringLiteral("autoHiddenAfterAutoRun"), true); }
