/*
 * Edits how one sensor is mounted on its monitor: pasteOnSideType (1 for the front, 0 for the
 * back) and pasteOrientationType (one of four turns, 0 to 3). Both are read once when the dialog
 * opens. Each click changes a field, redraws the picture and boxes, and calls SaveParam. SaveParam
 * writes both keys, reads them back and copies them into the sensor's item under the home window's
 * sensor list lock, where the rotation code reads them.
 */
#include "ui/kvsensorconfigdlg.h"

#include <QCheckBox>
#include <QIcon>
#include <QPushButton>
#include <mutex>

#include "ui/cmysensorbmp.h"
#include "ui/locked_controls.h"
#include "ui/csensoritem.h"
#include "ui/kvhomewindow.h"
#include "ui/ui_kvsensorconfigdlg.h"
#include "util/cutil.h"
#include "settings/settings_store.h"

namespace {

const char* const kOrientationPictures[] = {
    ":/image/sensorSettingIcon.png",
    ":/image/sensorSettingIcon_1.png",
    ":/image/sensorSettingIcon_2.png",
    ":/image/sensorSettingIcon_3.png",
};

}  // namespace

KVSensorConfigDlg::KVSensorConfigDlg(QWidget* parent, CMySensorBmp* sensorBmp)
    : QDialog(parent), sensor(sensorBmp), ui(new Ui_KVSensorConfigDlg)
{
    ui->setupUi(this);
    if (sensor) {
        idString = sensor->GetIDString();
        connect(sensor.data(), &QObject::destroyed, this, &QDialog::reject);
    }

    orientationButton = findChild<QPushButton*>(QStringLiteral("orientationImageButton"));
    // The picture is scaled to fill the whole button.
    orientationButton->setIconSize(orientationButton->size());
    connect(orientationButton, &QPushButton::clicked, this, &KVSensorConfigDlg::orientationImageButtonClicked);

    frontSideCheck = findChild<QCheckBox*>(QStringLiteral("pasteOnFrontSideCheck"));
    connect(frontSideCheck, &QCheckBox::clicked, this, &KVSensorConfigDlg::pasteOnFrontSideCheckClicked);
    backSideCheck = findChild<QCheckBox*>(QStringLiteral("pasteOnBackSideCheck"));
    connect(backSideCheck, &QCheckBox::clicked, this, &KVSensorConfigDlg::pasteOnBackSideCheckClicked);

    setWindowTitle(tr("传感器ID：") + idString.left(4));
    // Both side boxes share one settings key, so locking it disables both; the picture button
    // follows its own key.
    ShowLockedWhen(IsSettingLocked(idString + "_pasteOrientationType"), orientationButton);
    const bool sideLocked = IsSettingLocked(idString + "_pasteOnSideType");
    ShowLockedWhen(sideLocked, frontSideCheck);
    ShowLockedWhen(sideLocked, backSideCheck);
    LoadParam();
}

KVSensorConfigDlg::~KVSensorConfigDlg()
{
    delete ui;
}

void KVSensorConfigDlg::LoadParam()
{
    // Unset keys read as 0: back side, first picture.
    pasteOnSideType = ReadSettingInt(idString + "_pasteOnSideType", 0);
    pasteOrientationType = ReadSettingInt(idString + "_pasteOrientationType", 0);
    RefrshOrientationUI();
}

bool KVSensorConfigDlg::SaveParam()
{
    // With the icon gone there is nothing to update, and this counts as success.
    if (!sensor)
        return true;
    const bool written = WriteSettings(
        {{idString + "_pasteOnSideType", pasteOnSideType}, {idString + "_pasteOrientationType", pasteOrientationType}});

    // Read back from the file (it holds the writes above),
    // outside the lock so a receive thread never waits on file access.
    int side = 0;
    int orientation = 0;
    CUtil::GetSensorPasteSettings(idString, side, orientation);

    // A default-constructed lock holds no mutex, so without a home window the item is written
    // without locking. With one, the write cannot interleave with orientationChangeNotify, which
    // reads these fields under the same mutex.
    std::unique_lock<std::mutex> lock;
    if (pgHomeWindow)
        lock = std::unique_lock<std::mutex>(pgHomeWindow->sensorListMutex);
    if (CSensorItem* item = sensor->GetSensorItem()) {
        item->pasteOnSideType = side;
        item->pasteOrientationType = orientation;
    }
    // The next report turns the display again with the new mounting.
    sensor->lastDirection = 0;
    return written;
}

void KVSensorConfigDlg::RefrshOrientationUI()
{
    // A value outside 0 to 3 leaves the previous picture in place.
    if (pasteOrientationType >= 0 && pasteOrientationType <= 3)
        orientationButton->setIcon(QIcon(QString::fromUtf8(kOrientationPictures[pasteOrientationType])));
    // Any non-zero side value counts as front.
    const bool front = pasteOnSideType != 0;
    frontSideCheck->setChecked(front);
    backSideCheck->setChecked(!front);
}

void KVSensorConfigDlg::orientationImageButtonClicked()
{
    if (!sensor)
        return;
    // Cycles through the four turns: 2 becomes 3, and 3 wraps to 0.
    pasteOrientationType = pasteOrientationType + 1 > 3 ? 0 : pasteOrientationType + 1;
    RefrshOrientationUI();
    SaveParam();
}

void KVSensorConfigDlg::pasteOnFrontSideCheckClicked()
{
    if (!sensor) {
        RefrshOrientationUI();  // undo the toggle Qt already made
        return;
    }
    const bool ticked = frontSideCheck->isChecked();
    pasteOnSideType = ticked ? 1 : 0;
    // Keeps the two boxes exclusive. setChecked does not emit clicked, so the other handler does
    // not run. Example: unticking front stores 0 and ticks back.
    backSideCheck->setChecked(!ticked);
    SaveParam();
}

void KVSensorConfigDlg::pasteOnBackSideCheckClicked()
{
    if (!sensor) {
        RefrshOrientationUI();
        return;
    }
    const bool ticked = backSideCheck->isChecked();
    // Mirror of the front handler: ticking back stores 0, and unticking it stores 1.
    pasteOnSideType = ticked ? 0 : 1;
    frontSideCheck->setChecked(!ticked);
    SaveParam();
}
