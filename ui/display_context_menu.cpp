/*
 * Shows the display icon's one-item menu and, once the touch item is chosen and the menu has
 * closed, opens the touch device dialog for that monitor as a modal dialog parented to the home
 * window.
 */
#include "ui/display_context_menu.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

#include "ui/cmydisplaybmp.h"
#include "ui/kvhomewindow.h"
#include "ui/kvtouchdevicedlg.h"
#include "ui/locked_controls.h"

void ShowDisplayContextMenu(CMyDisplayBmp* display, const QPoint& globalPos)
{
    if (!pgHomeWindow)
        return;
    // The name is taken now: the icon can be re-created while the menu runs.
    const QString monitor = display->GetDisplayUIDString();
    QMenu menu;
    QAction* touch = menu.addAction(QCoreApplication::translate("CMyDisplayBmp", "触摸屏和手写笔…"));
    ShowLockedWhen(IsSettingLocked(QStringLiteral("touchDevices_") + monitor), touch, &menu);
    bool chosen = false;
    QObject::connect(touch, &QAction::triggered, &menu, [&chosen] { chosen = true; });
    // Closes the menu if the icon is destroyed during the nested loop; nothing after exec uses
    // display.
    QObject::connect(display, &QObject::destroyed, &menu, &QMenu::close);
    menu.exec(globalPos);
    // The home window may have gone while the menu ran.
    if (!chosen || !pgHomeWindow)
        return;
    auto* dialog = new KVTouchDeviceDlg(pgHomeWindow, pgHomeWindow->touchMapping, monitor);
    dialog->setWindowFlags(Qt::Dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}
