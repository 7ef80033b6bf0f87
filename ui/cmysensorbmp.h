// The panel's icon for one registered sensor: draws its direction, follows a
// left-button drag and offers enable / disable / pairing / settings on a
// right click, or from the keyboard (Enter, Space, Menu, Shift+F10) once Tab
// has brought the focus to it.
#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>

#include "serial/reg_device_param.h"
#include "settings/settings_store.h"

class CSensorItem;
class CMyDisplayBmp;

class CMySensorBmp : public QWidget {
public:
    CMySensorBmp(QWidget* parent, const RegDeviceParam* param);
    ~CMySensorBmp() override;

    QString GetIDString() const;
    uint8_t GetOrientaitonValue() const;
    void SetOrientaitonValue(uint8_t value);  // no repaint
    CMyDisplayBmp* GetLinkedDisplay() const;
    void SetLinkedDisplay(CMyDisplayBmp* display);  // also resets orientationValue to 0
    CMySensorBmp* Clone() const;  // new, unlinked, hidden icon for the same sensor
    void ShowConfigDlg();
    void RefreshTickcount();
    bool IsExpired() const;
    bool GetRefreshFlg() const;
    void SetRefreshFlg(int flag);
    CSensorItem* GetSensorItem() const { return sensorItem; }
    // Stores the sensor's own on/off setting and shows it. Failed: the file
    // did not take it (the icon shows the new state all the same); Locked:
    // the administrator fixed it, and nothing changes.
    SettingsWriteResult SetEnabled(bool enabled);
    // What a screen reader reads: identifier, state and monitor.
    QString AccessibleName() const;
    // The icon's menu, opened at the icon as the keyboard asks for it.
    void ShowMenuAtIcon();
    // Deletes the icon once its own context menu and configuration dialog
    // (if any runs) have returned: both run nested event loops, in which a
    // plain deleteLater would already take effect.
    void DeleteWhenIdle();

    // Fields other parts of the window read and write directly (under the
    // home window's sensorListMutex where a receive thread is involved).
    int32_t lastDirection = 0;
    // The direction the sensor last settled on (kept across re-pairing, unlike
    // lastDirection and the shown orientation); 0 before the first report.
    int32_t settledDirection = 0;
    uint32_t instanceNumber = 0;
    int32_t reserved = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showContextMenu(const QPoint& globalPos);
    void announceNameChange();
    struct BusyScope;  // one running menu or dialog of this icon


    CSensorItem* sensorItem = nullptr;
    CMyDisplayBmp* linkedDisplay = nullptr;
    int64_t tickCount = 0;
    bool refreshFlg = false;
    RegDeviceParam* deviceParam = nullptr;
    QPoint pressGlobalPos;
    QPoint pressPos;
    QPoint pressFrameTopLeft;
    bool dragging = false;
    int busyDepth = 0;
    bool deleteWhenIdle = false;
};
