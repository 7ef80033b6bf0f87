// "Which screen is this?": a large label shown in the middle of one
// physical monitor, naming it (connector, model) and its paired sensor,
// while the pointer rests on that monitor's icon or a sensor icon is
// dragged over it, and for a few seconds when a new sensor takes it.
#pragma once

#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class CScreenLabel : public QWidget {
    Q_OBJECT

public:
    CScreenLabel();

    // Shows the lines centred on `monitor` (desktop coordinates), the first
    // one large. With `forMs` > 0 it goes by itself after that time.
    void ShowOn(const QRect& monitor, const QStringList& lines, int forMs = 0);
    // The monitor it is shown on now; empty when hidden.
    QRect Monitor() const { return isVisible() ? monitor : QRect(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect monitor;
    QStringList lines;
    QTimer hideTimer;
};
