// Settings accessors. Every access opens its own QSettings on the file in
// the current working directory and drops it before returning, so the file
// is written at once and never cached.
#include "util/cutil.h"

#include <QSettings>
#include <QVariant>

#include "util/settings_store.h"

const char* const kConfigFileName = "kvZelmoConfig.ini";

namespace {

// QVariant::toBool() takes any text other than "", "0" and "false" as true;
// here a value that is not a boolean reads as false instead.
bool ReadBool(const QString& key, bool fallback) {
    const QVariant value = QSettings(QString::fromLatin1(kConfigFileName), QSettings::IniFormat).value(key);
    if (!value.isValid()) return fallback;
    if (value.userType() == QMetaType::Bool) return value.toBool();
    if (value.userType() != QMetaType::QString) return false;
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    bool isNumber = false;
    const long long number = text.toLongLong(&isNumber);
    return isNumber && number != 0;
}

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
    return ReadBool(QStringLiteral("sensorID_") + idString, false);
}

void CUtil::SetSensorDisableStatus(const QString& idString, bool disabled) {
    QSettings settings(QString::fromLatin1(kConfigFileName), QSettings::IniFormat);
    const QString key = QStringLiteral("sensorID_") + idString;
    settings.setValue(key, disabled);
    FinishSettingsWrite(settings, {key});
}

bool CUtil::IsDisableAllSensor() { return ReadBool(QStringLiteral("disableAllSensor"), false); }

void CUtil::GetSensorPasteSettings(const QString& idString, int& pasteOnSideType, int& pasteOrientationType) {
    QSettings settings(QString::fromLatin1(kConfigFileName), QSettings::IniFormat);
    pasteOnSideType = ReadInt(settings, idString + QStringLiteral("_pasteOnSideType"));
    pasteOrientationType = ReadInt(settings, idString + QStringLiteral("_pasteOrientationType"));
}

bool CUtil::IsAutoHideAfterAutoRun() { return ReadBool(QStringLiteral("autoHiddenAfterAutoRun"), true); }
