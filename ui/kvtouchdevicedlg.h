// Chooses which touchscreens and pens belong to one monitor: one check box per
// device; ticking a device takes it from any other monitor. Every click is
// stored at once, like the other dialogs of the panel.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class CTouchMapping;
class QCheckBox;
class QGroupBox;
class QLabel;

class KVTouchDeviceDlg : public QDialog {
    Q_OBJECT

public:
    KVTouchDeviceDlg(QWidget* parent, CTouchMapping* mapping, const QString& monitor);

    QString Monitor() const { return monitor; }

private:
    struct Row {
        QString device;
        QCheckBox* box;
        QLabel* note;
    };
    void Rebuild();
    void DeviceClicked(const QString& device, bool checked);

    QPointer<CTouchMapping> mapping;
    QString monitor;
    QGroupBox* groupBox = nullptr;
    QLabel* emptyLabel = nullptr;
    QLabel* hintLabel = nullptr;
    QList<Row> rows;
};
