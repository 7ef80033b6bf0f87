// "Which screen is this?": the large label on the physical monitor that a
// display icon stands for, naming its connector, its model and its sensor.
#include <QCoreApplication>
#include <QStringList>

#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/kvhomewindow.h"
#include "ui/screen_label.h"

void KVHomeWindow::showScreenLabel(CMyDisplayBmp* display, int forMs) {
    // Icons deleted while the window closes send the pointer's enter events
    // to what lies under it: no new label then.
    if (!display || closingDown)
        return;
    if (!screenLabel)
        screenLabel = new CScreenLabel();  // a window of its own; deleted with the home window
    const CDisplayItem* item = display->GetDisplayItem();
    QStringList lines{item->uidString()};
    if (!item->monitor.identity.model.isEmpty())
        lines << item->monitor.identity.model;
    if (const CMySensorBmp* sensor = display->GetLinkedSensor())
        lines << QCoreApplication::translate("KVHomeWindow", "传感器 %1").arg(sensor->GetIDString().left(4));
    else
        lines << QCoreApplication::translate("KVHomeWindow", "没有配对的传感器");
    const CRect r = item->displayRect();
    screenLabelDisplay = display;
    screenLabel->ShowOn(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), lines, forMs);
}

void KVHomeWindow::hideScreenLabel(CMyDisplayBmp* display) {
    if (!screenLabel || (display && screenLabelDisplay != display))
        return;
    screenLabel->hide();
    screenLabelDisplay = nullptr;
}
