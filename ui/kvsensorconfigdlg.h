// Dialog that tells the system how one sensor is stuck on its monitor: on the
// back or the front, and in which of four turns. Every click is saved at once.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <cstdint>

class CMySensorBmp;
class QCheckBox;
class QPushButton;
class Ui_KVSensorConfigDlg;

class KVSensorConfigDlg : public QDialog {
    Q_OBJECT

public:
    KVSensorConfigDlg(QWidget* parent, CMySensorBmp* sensor);
    ~KVSensorConfigDlg() override;

    void LoadParam();
    bool SaveParam();
    void RefrshOrientationUI();

    void orientationImageButtonClicked();
    void pasteOnFrontSideCheckClicked();
    void pasteOnBackSideCheckClicked();

private:
    // The icon can be destroyed while the dialog is open (unplug, monitor
    // change); the guard turns null then and the dialog closes itself.
    QPointer<CMySensorBmp> sensor;
    int32_t pasteOnSideType = 0;
    int32_t pasteOrientationType = 0;
    QPushButton* orientationButton = nullptr;
    QCheckBox* frontSideCheck = nullptr;
    QCheckBox* backSideCheck = nullptr;
    Ui_KVSensorConfigDlg* ui = nullptr;
    // Copied at construction so keys and title never reach into a freed icon.
    QString idString;
};
