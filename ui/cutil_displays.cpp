// The monitors as display icons. The listing itself belongs to the display
// layer (display/), which asks the desktop of the session.
#include "ui/cutil.h"

#include "display/display_backend.h"
#include "ui/cmydisplaybmp.h"

namespace {

DisplayMonitorList ListNow() {
    DisplayMonitorList monitors;
    CurrentDisplayBackend()->listMonitors(&monitors);
    return monitors;
}

}  // namespace

void CUtil::CreateDisplayIcons(QWidget* parent, const DisplayMonitorList& monitors,
                               QList<CMyDisplayBmp*>& displays) {
    for (int i = 0; i < monitors.size(); ++i) {
        auto* icon = new CMyDisplayBmp(parent, i);
        // Below the sensor icons that the layout puts on top of it.
        icon->lower();
        icon->show();
        displays.append(icon);
        CDisplayItem* item = icon->GetDisplayItem();
        item->monitor = monitors[i];
        item->displayName = monitors[i].name;
    }
}

bool CUtil::GetAllDisplays(QWidget* parent, QList<CMyDisplayBmp*>& displays) {
    CreateDisplayIcons(parent, ListNow(), displays);
    return true;
}

int CUtil::GetDisplayCount() { return ListNow().size(); }

bool CUtil::IsInternetBarMode() { return false; }

int CUtil::GetMonitorIndexForInternetBarMode() { return 0; }
