// The icon of one active monitor in the home window: a monitor picture with
// the monitor's name across its top. Sensor icons are dropped on it.
#pragma once

#include "display/display_types.h"
#include "util/cutil.h"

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
    void SetLinkedSensor(CMySensorBmp* sensor) { linkedSensor = sensor; }
    CMySensorBmp* GetLinkedSensor() const { return linkedSensor; }
    void SetDisplayIndex(int index) { displayItem->displayIndex = index; }
    QString GetDisplayUIDString() const { return displayItem ? displayItem->uidString() : QString(); }

    // The record itself, for the enumeration that fills it.
    CDisplayItem* GetDisplayItem() const { return displayItem.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Right click: the monitor's own menu (its touch and pen devices).
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<CDisplayItem> displayItem;
    CMySensorBmp* linkedSensor = nullptr;  // not owned
};
