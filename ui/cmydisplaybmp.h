// The icon of one active monitor in the home window: a monitor picture with
// the monitor's name across its top. Sensor icons are dropped on it.
#pragma once

#include "display/display_types.h"
#include "ui/cutil.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class CMySensorBmp;

// The icon's view of one monitor: its place in the list, the desktop's own
// record of it (display/display_types.h) and the text drawn on the icon.
struct CDisplayItem {
    explicit CDisplayItem(int32_t index) : displayIndex(index) {}

    int32_t displayIndex;    // 0-based position in the monitor list
    DisplayMonitor monitor;  // as the display enumeration listed it
    QString displayName;     // text drawn on the icon

    // The monitor's name: pairing key and the output a turn goes to.
    const QString& uidString() const { return monitor.name; }
    // Desktop rectangle, right/bottom one past the edge.
    CRect displayRect() const { return CRect(monitor.geometry); }
};

class CMyDisplayBmp : public QWidget {
    Q_OBJECT  // no signals or slots; lets qobject_cast find the drop target

public:
    CMyDisplayBmp(QWidget* parent, int index);
    ~CMyDisplayBmp() override;

    CRect GetDisplayRect() const { return displayItem->displayRect(); }
    void SetLinkedSensor(CMySensorBmp* sensor);
    CMySensorBmp* GetLinkedSensor() const { return linkedSensor; }
    void SetDisplayIndex(int index) { displayItem->displayIndex = index; }
    QString GetDisplayUIDString() const { return displayItem ? displayItem->uidString() : QString(); }

    // The record itself, for the enumeration that fills it.
    CDisplayItem* GetDisplayItem() const { return displayItem.get(); }
    // What a pairing with this monitor stores: its connector and identity.
    QString PairingText() const;
    // Model, connector, resolution and rotation, for the tool tip.
    QString Description() const;

    // What a screen reader reads: the connector and the paired sensor.
    QString AccessibleName() const;
    // The icon's menu, opened at the icon as the keyboard asks for it.
    void ShowMenuAtIcon();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Right click: the monitor's own menu (its touch and pen devices).
    void contextMenuEvent(QContextMenuEvent* event) override;
    // While the pointer rests on the icon its monitor shows its label.
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    // Enter, Space and Shift+F10 open the same menu (the Menu key comes as a
    // context-menu event).
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<CDisplayItem> displayItem;
    CMySensorBmp* linkedSensor = nullptr;  // not owned
};
