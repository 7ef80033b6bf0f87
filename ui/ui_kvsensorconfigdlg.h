// Form of the sensor configuration dialog, in the shape uic gives a
// designer form: one pointer per widget, setupUi and retranslateUi.
#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QRect>
#include <QtCore/QVariant>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

// Holds pointers only: setupUi creates every widget with the dialog or a group box as its Qt
// parent, which deletes it. The pointers stay null until setupUi runs.
class Ui_KVSensorConfigDlg {
public:
    QGroupBox* groupBox = nullptr;
    QLabel* label = nullptr;
    QPushButton* orientationImageButton = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QCheckBox* pasteOnBackSideCheck = nullptr;
    QCheckBox* pasteOnFrontSideCheck = nullptr;

    void setupUi(QDialog* KVSensorConfigDlg)
    {
        // A name the caller set before setupUi is kept.
        if (KVSensorConfigDlg->objectName().isEmpty())
            KVSensorConfigDlg->setObjectName(QString::fromUtf8("KVSensorConfigDlg"));
        // Window-modal blocks input to the parent window chain, not to the whole application.
        KVSensorConfigDlg->setWindowModality(Qt::WindowModal);
        KVSensorConfigDlg->resize(412, 307);
        groupBox = new QGroupBox(KVSensorConfigDlg);
        groupBox->setObjectName(QString::fromUtf8("groupBox"));
        // There is no layout, so geometries are absolute pixels inside the 412 by 307 dialog; the
        // second group starts at y 190, just below the first's 10 plus 171.
        groupBox->setGeometry(QRect(10, 10, 391, 171));
        label = new QLabel(groupBox);
        label->setObjectName(QString::fromUtf8("label"));
        label->setGeometry(QRect(140, 140, 111, 31));
        orientationImageButton = new QPushButton(groupBox);
        orientationImageButton->setObjectName(QString::fromUtf8("orientationImageButton"));
        orientationImageButton->setGeometry(QRect(130, 32, 121, 111));
        groupBox_2 = new QGroupBox(KVSensorConfigDlg);
        groupBox_2->setObjectName(QString::fromUtf8("groupBox_2"));
        groupBox_2->setGeometry(QRect(10, 190, 391, 101));
        pasteOnBackSideCheck = new QCheckBox(groupBox_2);
        pasteOnBackSideCheck->setObjectName(QString::fromUtf8("pasteOnBackSideCheck"));
        pasteOnBackSideCheck->setGeometry(QRect(60, 50, 86, 28));
        pasteOnFrontSideCheck = new QCheckBox(groupBox_2);
        pasteOnFrontSideCheck->setObjectName(QString::fromUtf8("pasteOnFrontSideCheck"));
        pasteOnFrontSideCheck->setGeometry(QRect(220, 50, 86, 28));

        // retranslateUi touches every widget, so it must run after they all exist; calling it
        // again later resets every text.
        retranslateUi(KVSensorConfigDlg);

        // Connects dialog slots named on_<objectName>_<signal> to these children, so renaming a
        // widget breaks such a connection without any error.
        QMetaObject::connectSlotsByName(KVSensorConfigDlg);
    }

    void retranslateUi(QDialog* KVSensorConfigDlg)
    {
        KVSensorConfigDlg->setWindowTitle(QCoreApplication::translate("KVSensorConfigDlg", "Dialog", nullptr));
        groupBox->setTitle(QCoreApplication::translate("KVSensorConfigDlg", "上下左右向设置", nullptr));
        label->setText(QCoreApplication::translate("KVSensorConfigDlg", "点击图标调整朝向", nullptr));
        // The button's caption is empty.
        orientationImageButton->setText(QString());
        groupBox_2->setTitle(QCoreApplication::translate("KVSensorConfigDlg", "前后向设置", nullptr));
        pasteOnBackSideCheck->setText(QCoreApplication::translate("KVSensorConfigDlg", "贴在后面", nullptr));
        pasteOnFrontSideCheck->setText(QCoreApplication::translate("KVSensorConfigDlg", "贴在前面", nullptr));
    }
};

namespace Ui {
// The Ui namespace name in the form uic generates, with nothing added.
class KVSensorConfigDlg : public Ui_KVSensorConfigDlg {};
}  // namespace Ui
