// The home window's tray icon, its menus, the web links and the exit question.
#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QUrl>

#include "ui/cutil.h"
#include "ui/kvhomewindow.h"
#include "ui/kvsettingdlg.h"
#include "ui/maker_service.h"

namespace {

const char* const kServicePath = "/zelmo/terminal/service.asp?os=3001&service_code=";

void OpenServicePage(const QString& serviceCodeAndParameters)
{
    const QString text = QString::fromUtf8(kMakerServiceHost) + QString::fromUtf8(kServicePath) +
                         serviceCodeAndParameters;
    QDesktopServices::openUrl(QUrl(text, QUrl::TolerantMode));
}

}  // namespace

void KVHomeWindow::creatSystemTray()
{
    trayMenu = new QMenu(this);
    trayIcon = new QSystemTrayIcon(this);
    traySettingAction = new QAction(tr("设置"), this);
    trayAboutAction = new QAction(tr("关于"), this);
    trayExitAction = new QAction(tr("退出"), this);
    trayShowAction = new QAction(tr("显示窗口"), this);
    // One click away, as on phones and convertibles: the same setting as
    // "禁用所有传感器" in the settings dialog.
    trayLockAction = new QAction(tr("锁定旋转"), this);
    trayLockAction->setCheckable(true);

    trayMenu->addAction(trayShowAction);
    trayMenu->addAction(trayLockAction);
    trayMenu->addSeparator();
    trayMenu->addAction(traySettingAction);
    trayMenu->addAction(trayAboutAction);
    trayMenu->addSeparator();
    trayMenu->addAction(trayExitAction);
    trayIcon->setContextMenu(trayMenu);
    trayIcon->setIcon(QIcon(QStringLiteral(":/image/display.png")));
    // Names the icon in the tray, where several look alike, until a message
    // takes its place.
    trayIcon->setToolTip(windowTitle());

    // A single click brings a hidden window back; a visible one is left alone
    // (neither raised nor activated).
    connect(trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && !isVisible())
            show();
    });
    connect(trayShowAction, &QAction::triggered, this, &KVHomeWindow::showPanel);
    connect(trayLockAction, &QAction::triggered, this, [this](bool checked) {
        // Fixed by the administrator: the item goes back to what holds.
        if (setRotationLocked(checked) == PanelChange::Locked)
            trayLockAction->setChecked(gDisableAllSensor);
    });
    connect(this, &KVHomeWindow::rotationLockChanged, trayLockAction, &QAction::setChecked);
    connect(trayExitAction, &QAction::triggered, this, &KVHomeWindow::appExit);
    connect(traySettingAction, &QAction::triggered, this, &KVHomeWindow::onMenu_setting);
    connect(trayAboutAction, &QAction::triggered, this, &KVHomeWindow::onMenu_aboutAction);

    trayIcon->setVisible(true);
}

void KVHomeWindow::appSettings(QPoint globalPos)
{
    // Built anew for every request and freed when it closes; its actions are
    // its children so they go with it.
    auto* menu = new QMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);

    auto* settingAction = new QAction(tr("系统设置"), menu);
    auto* howToUseAction = new QAction(tr("如何使用"), menu);
    auto* versionCheckAction = new QAction(tr("检查更新"), menu);
    auto* aboutAction = new QAction(tr("关于Zelmo"), menu);
    auto* exitAction = new QAction(tr("退出系统"), menu);

    menu->addAction(settingAction);
    menu->addSeparator();
    menu->addAction(howToUseAction);
    menu->addSeparator();
    menu->addAction(versionCheckAction);
    menu->addSeparator();
    menu->addAction(aboutAction);
    menu->addSeparator();
    menu->addAction(exitAction);

    // Queued: a command runs after the menu's own event handling has
    // returned, so the exit question's event loop can never delete the menu
    // while its code is still on the stack.
    connect(settingAction, &QAction::triggered, this, &KVHomeWindow::onMenu_setting, Qt::QueuedConnection);
    connect(howToUseAction, &QAction::triggered, this, &KVHomeWindow::onMenu_howToUse, Qt::QueuedConnection);
    connect(versionCheckAction, &QAction::triggered, this, &KVHomeWindow::onMenu_versionCheck,
            Qt::QueuedConnection);
    connect(aboutAction, &QAction::triggered, this, &KVHomeWindow::onMenu_aboutAction, Qt::QueuedConnection);
    connect(exitAction, &QAction::triggered, this, &KVHomeWindow::appExit, Qt::QueuedConnection);

    menu->popup(globalPos);
}

void KVHomeWindow::mainWindowMenu_AppSettings()
{
    appSettings(menuButton->mapToGlobal(QPoint(0, 0)));
}

void KVHomeWindow::onMenu_setting()
{
    auto* dlg = new KVSettingDlg(pgHomeWindow);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->open();
}

void KVHomeWindow::onMenu_howToUse()
{
    OpenServicePage(QStringLiteral("1001"));
}

void KVHomeWindow::onMenu_versionCheck()
{
    OpenServicePage(QStringLiteral("6000&version=") + CUtil::GetFileVer());
}

void KVHomeWindow::onMenu_aboutAction()
{
    OpenServicePage(QStringLiteral("1000&version=") + CUtil::GetFileVer() + QStringLiteral("&model=") +
                    QString::number(gCurrentDeviceModelID.load()));
}

void KVHomeWindow::appExit()
{
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("确认"), tr("确定要退出吗?"), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::NoButton);
    if (answer == QMessageBox::Yes)
        QCoreApplication::exit(0);
}

void KVHomeWindow::windowMin()
{
    // Hiding without a tray to come back from would leave the program
    // unreachable (a second start is refused), so minimise instead.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        hide();
    else
        showMinimized();
}
