// Stateless helpers of the program: settings accessors, autostart entry,
// version text and clocks, direction conversion and monitor enumeration.
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "display/display_types.h"
#include "settings/settings_file.h"
#include "settings/settings_store.h"

class QWidget;
class CMyDisplayBmp;

// Integer rectangle; right and bottom are one past the last pixel.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    CRect() = default;
    CRect(int32_t x, int32_t y, int32_t width, int32_t height)
        : left(x), top(y), right(x + width), bottom(y + height) {}
    explicit CRect(const QRect& r) : CRect(r.x(), r.y(), r.width(), r.height()) {}
};

class CUtil {
public:
    CUtil() = default;

    // Settings (through settings/settings_store.h).
    static bool GetSensorDisableStatus(const QString& idString);
    // Locked when the administrator fixed the sensor's on/off setting.
    static SettingsWriteResult SetSensorDisableStatus(const QString& idString, bool disabled);
    static bool IsDisableAllSensor();
    static void GetSensorPasteSettings(const QString& idString, int& pasteOnSideType, int& pasteOrientationType);
    static bool IsAutoHideAfterAutoRun();

    // Autostart entry, version text and clocks.
    static bool SetAutoRun(const QString& name, const QString& exePath, bool enable);
    static bool CreateDesktopFileInCurrentDir(const QString& name, const QString& exePath);
    static QString GetFileVer();
    static int64_t GetCurrentTime_us();  // CLOCK_REALTIME in milliseconds
    static uint64_t GetTickCount();      // CLOCK_MONOTONIC in milliseconds

    // Direction code and mounting to rotation code (1 normal, 2 left, 3 inverted, 4 right).
    static int AdjustOrienttationBySensorSettings(int direction, int pasteOnSideType, int pasteOrientationType);

    // Monitors of the desktop, as the current display backend lists them
    // (on X11: the active XRandR monitors of the default display).
    static bool GetAllDisplays(QWidget* parent, QList<CMyDisplayBmp*>& displays);
    static int GetDisplayCount();
    // One display icon per listed monitor, appended to `displays`.
    static void CreateDisplayIcons(QWidget* parent, const DisplayMonitorList& monitors,
                                   QList<CMyDisplayBmp*>& displays);
    static bool IsInternetBarMode();
    static int GetMonitorIndexForInternetBarMode();
};
