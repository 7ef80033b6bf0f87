// The application's settings dialog: disable all sensors, hide the window
// after an automatic start, and the (hidden) autostart box. No OK or Cancel:
// every click saves all three settings at once.
#pragma once

#include <QDialog>

class QCheckBox;
struct Ui_KVSettingDlg;

class KVSettingDlg : public QDialog {
    Q_OBJECT

public:
    explicit KVSettingDlg(QWidget* parent);
    ~KVSettingDlg() override;

    void loadParam();
    bool saveParam();
    void disableAllSensorCheckBoxClicked();
    void autoHiddenAfterAutoRuncheckBoxClicked();
    void autoRunCheckBoxClicked();

private:
    QCheckBox* disableAllBox = nullptr;
    QCheckBox* autoHiddenBox = nullptr;
    QCheckBox* autoRunBox = nullptr;
    Ui_KVSettingDlg* ui = nullptr;
};
