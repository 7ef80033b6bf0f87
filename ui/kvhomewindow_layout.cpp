// Placing the icons and buttons, and rebuilding the display icons when the
// number of monitors changes.
#include <QList>

#include "display/async_monitor_lister.h"
#include "display/display_backend.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/cutil.h"
#include "ui/kvhomewindow.h"

#include <QTimer>

#include <QPushButton>

void KVHomeWindow::relayoutButtonItems()
{
    const int w = width();
    closeButton->setGeometry(w - buttonWidth - 10, 10, buttonWidth, buttonHeight);
    minButton->setGeometry(w - 2 * buttonWidth - 20, 10, buttonWidth, buttonHeight);
    menuButton->setGeometry(w - 3 * buttonWidth - 30, 10, buttonWidth, buttonHeight);
}

void KVHomeWindow::relayoutDisplayItems(bool repaint)
{
    const int n = displayBmpList.size();
    int w = width();
    const int h = height();

    // Widen to fit every display icon; never shrink back.
    const int needed = n * displayBmpWidth + 20;
    if (w < needed) {
        setFixedSize(needed, h);
        w = needed;
    }

    relayoutButtonItems();

    QList<CMySensorBmp*> waiting;
    for (CMySensorBmp* sensor : qAsConst(sensorBmpList)) {
        if (!sensor->GetLinkedDisplay())
            waiting.append(sensor);
    }
    const int m = waiting.size();
    for (int i = 0; i < m; ++i) {
        // Neighbours touch: the step is the icon width, the gap is all at the end.
        waiting[i]->setGeometry(w - m * (sensorBmpWidth + 10) + i * sensorBmpWidth, TitleHeight + 10,
                                sensorBmpWidth, sensorBmpHeight);
        waiting[i]->show();
    }

    const int left0 = (w - n * displayBmpWidth) / 2;
    const int top = TitleHeight + (h - TitleHeight) / 2 - displayBmpHeight / 2 - 5;
    for (int i = 0; i < n; ++i)
        displayBmpList[i]->setGeometry(left0 + i * displayBmpWidth, top, displayBmpWidth, displayBmpHeight);

    for (CMyDisplayBmp* display : qAsConst(displayBmpList)) {
        CMySensorBmp* sensor = display->GetLinkedSensor();
        if (!sensor)
            continue;
        const QPoint at = display->pos();
        sensor->setGeometry(at.x() + displayBmpWidth / 2 - sensorBmpWidth / 2,
                            at.y() + displayBmpHeight / 2 - sensorBmpHeight / 2 + 10, sensorBmpWidth,
                            sensorBmpHeight);
        sensor->show();
    }

    // The message lines make room for waiting sensor icons and stop above the displays.
    showErrorMessages();

    if (repaint)
        update();
}

namespace {

bool SameMonitors(const DisplayMonitorList& monitors, const QList<CMyDisplayBmp*>& icons)
{
    if (monitors.size() != icons.size())
        return false;
    for (int i = 0; i < monitors.size(); ++i)
        // Another monitor on the same connector re-pairs as well.
        if (monitors[i].name != icons[i]->GetDisplayUIDString() ||
            monitors[i].identity != icons[i]->GetDisplayItem()->monitor.identity)
            return false;
    return true;
}

}  // namespace

void KVHomeWindow::refreshDisplayItems()
{
    checkSurroundings();
    if (displayBackend->listsInstantly()) {
        DisplayMonitorList monitors;
        displayBackend->listMonitors(&monitors);
        applyMonitorList(monitors);
    } else {
        // A tool or D-Bus call: never on the GUI thread. The answer comes back
        // through applyMonitorList.
        monitorLister->request(displayBackend);
    }
}

void KVHomeWindow::checkDisplaysOnTick()
{
    if (!displayBackend->listsInstantly()) {
        refreshDisplayItems();
        return;
    }
    // The answer to what the previous tick asked: a tick never waits for
    // the server. What RandR reports is listed at once (scheduleDisplayRefresh).
    checkSurroundings();
    DisplayMonitorList monitors;
    if (displayBackend->listMonitorsAhead(&monitors))
        applyMonitorList(monitors);
}

void KVHomeWindow::scheduleDisplayRefresh()
{
    if (displayChangeTimer && !displayChangeTimer->isActive())
        displayChangeTimer->start();
}

void KVHomeWindow::applyMonitorList(const DisplayMonitorList& monitors)
{
    if (SameMonitors(monitors, displayBmpList)) {
        // The same monitors, perhaps moved or turned: icons and pairings stay,
        // each icon takes its monitor's fresh record.
        std::lock_guard<std::mutex> sensorLock(sensorListMutex);
        std::lock_guard<std::mutex> displayLock(displayListMutex);
        for (int i = 0; i < monitors.size(); ++i)
            displayBmpList[i]->GetDisplayItem()->monitor = monitors[i];
        return;
    }

    {
        // Receive threads follow sensor-to-display links under sensorListMutex,
        // so the links go and the display icons die while it is held.
        std::lock_guard<std::mutex> sensorLock(sensorListMutex);
        std::lock_guard<std::mutex> displayLock(displayListMutex);
        // Unlink before deleting, so no sensor icon ever holds a dangling display.
        for (CMySensorBmp* sensor : qAsConst(sensorBmpList))
            sensor->SetLinkedDisplay(nullptr);
        qDeleteAll(displayBmpList);
        displayBmpList.clear();
        CUtil::CreateDisplayIcons(this, monitors, displayBmpList);
    }
    {
        std::lock_guard<std::mutex> sensorLock(sensorListMutex);
        QList<CMySensorBmp*> fresh;
        for (CMySensorBmp* sensor : qAsConst(sensorBmpList)) {
            CMySensorBmp* clone = sensor->Clone();
            clone->show();
            fresh.append(clone);
            // Its own context menu or configuration dialog may be running.
            sensor->DeleteWhenIdle();
        }
        sensorBmpList = fresh;
    }
    {
        std::lock_guard<std::mutex> sensorLock(sensorListMutex);
        refreshDisplayAndSensorMaps();
    }
    relayoutDisplayItems(true);
}
