/*
 * Lists the touch devices the mapping knows and lets the user tie each one to this monitor.
 * Rebuild discards all rows, makes one check box and one grey note per device, then resizes the
 * group box, hint and dialog to fit. It runs at construction and whenever the mapping emits
 * changed. A click passes the device name, this monitor and the new state to SetDeviceOwner; only
 * a refusal changes the dialog, by turning the hint red. The mapping is held by QPointer, so once
 * it is destroyed the dialog shows the compositor message and ignores clicks.
 */
#include "ui/kvtouchdevicedlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include "input/touch_mapping.h"

namespace {

// Fixed pixels, like the panel's other dialogs.
constexpr int kWidth = 412;
constexpr int kRowTop = 32;
constexpr int kRowHeight = 30;
constexpr int kHintHeight = 40;

}  // namespace

KVTouchDeviceDlg::KVTouchDeviceDlg(QWidget* parent, CTouchMapping* touchMapping, const QString& monitorName)
    : QDialog(parent), mapping(touchMapping), monitor(monitorName)
{
    setObjectName(QStringLiteral("KVTouchDeviceDlg"));
    setWindowTitle(tr("触摸屏和手写笔：") + monitor);
    // Blocks input to the parent window only, not to the whole application.
    setWindowModality(Qt::WindowModal);

    groupBox = new QGroupBox(tr("属于此显示器的触摸屏和手写笔"), this);
    groupBox->setObjectName(QStringLiteral("touchDeviceGroupBox"));
    emptyLabel = new QLabel(groupBox);
    emptyLabel->setObjectName(QStringLiteral("touchDeviceEmptyLabel"));
    emptyLabel->setGeometry(20, kRowTop, 360, 28);
    hintLabel = new QLabel(tr("勾选的设备只在此显示器上输入，并随它旋转。"), this);
    hintLabel->setObjectName(QStringLiteral("touchDeviceHintLabel"));
    hintLabel->setStyleSheet(QStringLiteral("color:#234e79;"));

    // Without a mapping there is no signal to follow, and the dialog keeps the single build below.
    if (mapping)
        connect(mapping, &CTouchMapping::changed, this, &KVTouchDeviceDlg::Rebuild);
    Rebuild();
}

void KVTouchDeviceDlg::Rebuild()
{
    // Old rows go later: this can run while one of their boxes is emitting.
    for (const Row& row : qAsConst(rows)) {
        row.box->hide();
        row.box->deleteLater();
        row.note->hide();
        row.note->deleteLater();
    }
    rows.clear();

    QStringList names;
    // An inactive mapping yields no rows; the empty label below then explains that the compositor
    // maps the devices.
    if (mapping && mapping->IsActive()) {
        // Keyed by device name, with the owning monitor's name as value; a device missing from it
        // reads as an empty owner.
        const QMap<QString, QString> owners = mapping->Owners();
        for (const TouchDeviceInfo& device : mapping->Devices()) {
            // Touchscreens and pens; other pointers only once a list names them.
            if ((device.kind != TouchDeviceKind::Other || owners.contains(device.name)) &&
                !names.contains(device.name))
                names.append(device.name);
        }
        // Devices of this monitor that are unplugged now stay in view.
        for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
            if (it.value() == monitor && !names.contains(it.key()))
                names.append(it.key());
        }
        for (const QString& name : qAsConst(names)) {
            const QString owner = owners.value(name);
            auto* box = new QCheckBox(name, groupBox);
            box->setObjectName(QStringLiteral("touchDeviceBox"));
            // Ticked only when this monitor owns the device.
            box->setChecked(owner == monitor);
            box->setToolTip(name);
            auto* note = new QLabel(groupBox);
            note->setObjectName(QStringLiteral("touchDeviceNote:") + name);
            note->setStyleSheet(QStringLiteral("color:#808080;"));
            // At most one note, and the first match wins: unplugged, then failed mapping, then
            // owned by another monitor; otherwise the note stays blank.
            if (!mapping->IsPresent(name))
                note->setText(tr("未连接"));
            else if (mapping->Failed(name))
                note->setText(tr("无法映射"));
            else if (!owner.isEmpty() && owner != monitor)
                note->setText(tr("属于 %1").arg(owner));
            // Rows stack down from the top: the third row, with two already added, sits at 32 + 2
            // × 30 = 92.
            const int y = kRowTop + rows.size() * kRowHeight;
            box->setGeometry(20, y, 260, 28);
            note->setGeometry(285, y, 95, 28);
            // Widgets added to a parent that is already visible stay hidden until shown.
            box->show();
            note->show();
            // The name is captured by value, so the handler keeps its own copy after the row is
            // gone.
            connect(box, &QCheckBox::clicked, this, [this, name](bool checked) { DeviceClicked(name, checked); });
            rows.append({name, box, note});
        }
    }

    if (!mapping || !mapping->IsActive())
        emptyLabel->setText(tr("此桌面的触摸屏由其合成器映射。"));
    else
        emptyLabel->setText(tr("未发现触摸屏或手写笔。"));
    emptyLabel->setVisible(rows.isEmpty());

    // At least one row's height is kept for the empty label. No rows gives 32 + 30 + 10 = 72;
    // three rows give 132, and the dialog is then 10 + 132 + 40 = 182 high.
    const int groupHeight = kRowTop + qMax(1, rows.size()) * kRowHeight + 10;
    groupBox->setGeometry(10, 10, kWidth - 21, groupHeight);
    hintLabel->setGeometry(20, 10 + groupHeight + 8, kWidth - 40, 24);
    setFixedSize(kWidth, 10 + groupHeight + kHintHeight);
}

void KVTouchDeviceDlg::DeviceClicked(const QString& device, bool checked)
{
    // A missing mapping is ignored silently, and a successful change leaves the hint as it is.
    if (!mapping || mapping->SetDeviceOwner(device, monitor, checked))
        return;
    // Nothing changes when the file refuses the choice: say why, in the dialog.
    hintLabel->setStyleSheet(QStringLiteral("color:#ff0000;"));
    hintLabel->setText(tr("配置文件无法写入错误!"));
}
