// Helpers for dialog and menu tests: the settings file as text, and an
// answer to the next message box that a modal call is about to show.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ui/cutil.h"

namespace kvtest {

// The settings file in the working directory, parsed from its text:
// key -> raw value as written ("true", "1", ...). Empty when absent.
inline QMap<QString, QString> ReadIniFile()
{
    QMap<QString, QString> values;
    QFile file(QString::fromUtf8(kConfigFileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

inline QByteArray ReadIniBytes()
{
    QFile file(QString::fromUtf8(kConfigFileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a message box showed before it was answered.
struct SeenMessageBox {
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    bool hasDefaultButton = false;
    QWidget* parent = nullptr;
};

// Polls the top-level windows until a visible message box shows up (at most
// 5 s), records it into *seen and clicks its `answer` button. Call it right
// before the code that runs the box modally.
inline void AnswerNextMessageBox(QMessageBox::StandardButton answer, std::shared_ptr<SeenMessageBox> seen)
{
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer, seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible())
                continue;
            seen->seen = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->buttons = box->standardButtons();
            seen->hasDefaultButton = box->defaultButton() != nullptr;
            seen->parent = box->parentWidget();
            timer->stop();
            timer->deleteLater();
            if (QAbstractButton* button = box->button(answer))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                box->reject();
            return;
        }
        if (clock->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(20);
}

}  // namespace kvtest
