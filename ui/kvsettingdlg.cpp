/*
 * Shows three application settings as check boxes and writes them back on every click.
 * Ui_KVSettingDlg builds the boxes at fixed positions; the constructor finds them by object name,
 * wires their clicked signals, greys out administrator-locked ones and loads their state.
 * saveParam writes all three at once. When the rotation lock flips, it also updates
 * gDisableAllSensor and announces the change through the home window's rotationLockChanged, which
 * the tray item and this box follow. Autostart is first applied to the system and saved only if
 * that works.
 */
#include "ui/kvsettingdlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>

#include "settings/settings_store.h"
#include "ui/cutil.h"
#include "ui/kvhomewindow.h"
#include "ui/locked_controls.h"

// The dialog's form, in the shape of a designer form.
struct Ui_KVSettingDlg {
    QCheckBox* disableAllSensorCheckBox = nullptr;
    QCheckBox* autoHiddenAfterAutoRuncheckBox = nullptr;
    QCheckBox* autoRunCheckBox = nullptr;

    void setupUi(QDialog* dlg)
    {
        // A name already given by the caller is kept.
        if (dlg->objectName().isEmpty())
            dlg->setObjectName(QString::fromUtf8("KVSettingDlg"));
        // Fixed size; the boxes below are placed at absolute pixel positions inside it.
        dlg->resize(400, 300);
        disableAllSensorCheckBox = new QCheckBox(dlg);
        disableAllSensorCheckBox->setObjectName(QString::fromUtf8("disableAllSensorCheckBox"));
        disableAllSensorCheckBox->setGeometry(QRect(80, 80, 151, 28));
        autoHiddenAfterAutoRuncheckBox = new QCheckBox(dlg);
        autoHiddenAfterAutoRuncheckBox->setObjectName(QString::fromUtf8("autoHiddenAfterAutoRuncheckBox"));
        autoHiddenAfterAutoRuncheckBox->setGeometry(QRect(80, 120, 181, 28));
        autoRunCheckBox = new QCheckBox(dlg);
        autoRunCheckBox->setObjectName(QString::fromUtf8("autoRunCheckBox"));
        autoRunCheckBox->setGeometry(QRect(80, 160, 131, 28));
        retranslateUi(dlg);
        // No handler here is named on_<object>_<signal>, so this connects nothing; the constructor
        // wires the boxes itself.
        QMetaObject::connectSlotsByName(dlg);
    }

    void retranslateUi(QDialog* dlg)
    {
        dlg->setWindowTitle(QCoreApplication::translate("KVSettingDlg", "Dialog", nullptr));
        disableAllSensorCheckBox->setText(QCoreApplication::translate("KVSettingDlg", "禁用所有传感器", nullptr));
        autoHiddenAfterAutoRuncheckBox->setText(QCoreApplication::translate("KVSettingDlg", "自动启动后隐藏窗口", nullptr));
        autoRunCheckBox->setText(QCoreApplication::translate("KVSettingDlg", "开机自动启动", nullptr));
    }
};

KVSettingDlg::KVSettingDlg(QWidget* parent) : QDialog(parent), ui(new Ui_KVSettingDlg)
{
    ui->setupUi(this);
    setWindowTitle(tr("系统设置"));
    // Clears only the maximised bit and leaves the other state flags as they were.
    setWindowState(windowState() & ~Qt::WindowMaximized);

    // These names must match those set in setupUi, or the pointers come back null.
    disableAllBox = findChild<QCheckBox*>(QStringLiteral("disableAllSensorCheckBox"));
    autoHiddenBox = findChild<QCheckBox*>(QStringLiteral("autoHiddenAfterAutoRuncheckBox"));
    autoRunBox = findChild<QCheckBox*>(QStringLiteral("autoRunCheckBox"));
    connect(disableAllBox, &QCheckBox::clicked, this, &KVSettingDlg::disableAllSensorCheckBoxClicked);
    connect(autoHiddenBox, &QCheckBox::clicked, this, &KVSettingDlg::autoHiddenAfterAutoRuncheckBoxClicked);
    connect(autoRunBox, &QCheckBox::clicked, this, &KVSettingDlg::autoRunCheckBoxClicked);

    // Autostart is not offered: the box is loaded and saved but never shown.
    autoRunBox->hide();
    ShowLockedWhen(IsSettingLocked(QStringLiteral("disableAllSensor")), disableAllBox);
    ShowLockedWhen(IsSettingLocked(QStringLiteral("autoHiddenAfterAutoRun")), autoHiddenBox);
    ShowLockedWhen(IsSettingLocked(QStringLiteral("autoRun")), autoRunBox);
    // Runs after the lookups, since it sets the boxes found above.
    loadParam();
    // The lock can change while the dialog is open (tray, another program).
    if (pgHomeWindow)
        connect(pgHomeWindow, &KVHomeWindow::rotationLockChanged, disableAllBox, &QCheckBox::setChecked);
}

KVSettingDlg::~KVSettingDlg()
{
    delete ui;
}

void KVSettingDlg::loadParam()
{
    // The program's own reader: the boxes show what the program does.
    disableAllBox->setChecked(CUtil::IsDisableAllSensor());
    autoHiddenBox->setChecked(CUtil::IsAutoHideAfterAutoRun());
    // Unlike the other two, this is read straight from the store, and autostart counts as on when
    // the key is missing.
    autoRunBox->setChecked(ReadSettingsBool(QStringLiteral("autoRun"), true));
}

bool KVSettingDlg::saveParam()
{
    // The tray's lock item and the bus follow the box.
    const bool locked = disableAllBox->isChecked();
    // exchange returns the old value, so the signal goes out only on a real change. Ticking the
    // box while the lock is off emits true. Clicks on the other boxes also land here but emit
    // nothing, because the value is unchanged.
    if (gDisableAllSensor.exchange(locked) != locked && pgHomeWindow)
        emit pgHomeWindow->rotationLockChanged(locked);
    // All three keys are written together, whichever box was clicked.
    return WriteSettings({{QStringLiteral("disableAllSensor"), disableAllBox->isChecked()},
                          {QStringLiteral("autoHiddenAfterAutoRun"), autoHiddenBox->isChecked()},
                          {QStringLiteral("autoRun"), autoRunBox->isChecked()}});
}

void KVSettingDlg::disableAllSensorCheckBoxClicked()
{
    saveParam();
}

void KVSettingDlg::autoHiddenAfterAutoRuncheckBoxClicked()
{
    saveParam();
}

void KVSettingDlg::autoRunCheckBoxClicked()
{
    const bool enable = autoRunBox->isChecked();
    // The system entry is changed first; the settings file follows only if that succeeded.
    if (CUtil::SetAutoRun(QStringLiteral("kvZelmo"), QCoreApplication::applicationFilePath(), enable)) {
        saveParam();
        return;
    }
    QMessageBox::question(this, tr("错误提示"), tr("设置失败"), QMessageBox::Ok,
                          QMessageBox::Ok);
    // Puts the box back to match the unchanged system entry. setChecked does not emit clicked, so
    // this handler is not re-entered.
    autoRunBox->setChecked(!enable);
}
