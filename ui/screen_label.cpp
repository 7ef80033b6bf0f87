#include "ui/screen_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kPadding = 32;
constexpr int kTitlePixels = 72;
constexpr int kLinePixels = 32;

QFont LineFont(const QFont& base, int index) {
    QFont font = base;
    font.setPixelSize(index == 0 ? kTitlePixels : kLinePixels);
    font.setBold(index == 0);
    return font;
}

}  // namespace

CScreenLabel::CScreenLabel()
    // A tool tip window: no frame, never takes the focus, above the others,
    // and left alone by the window manager.
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("kvzelmo-screen-label"));
    hideTimer.setSingleShot(true);
    connect(&hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void CScreenLabel::ShowOn(const QRect& where, const QStringList& text, int forMs) {
    monitor = where;
    lines = text;
    int width = 0, height = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QFontMetrics metrics(LineFont(font(), i));
        width = std::max(width, metrics.horizontalAdvance(lines[i]));
        height += metrics.height();
    }
    QSize size(width + 2 * kPadding, height + 2 * kPadding);
    size = size.boundedTo(where.size());
    // The size's own centre is moved onto the monitor's centre.
    setGeometry(QRect(QPoint(), size).translated(where.center() - QRect(QPoint(), size).center()));
    // A forMs of zero or less stops a timer left over from an earlier timed show, so the label
    // stays until it is hidden.
    if (forMs > 0)
        hideTimer.start(forMs);
    else
        hideTimer.stop();
    show();
    raise();
    update();
}

void CScreenLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(20, 52, 100));
    painter.setPen(QPen(QColor(255, 255, 255), 4));
    // Inset by 2 so the 4-pixel pen's stroke lies fully inside the widget.
    painter.drawRect(rect().adjusted(2, 2, -2, -2));
    int y = kPadding;
    for (int i = 0; i < lines.size(); ++i) {
        const QFont lineFont = LineFont(font(), i);
        const int lineHeight = QFontMetrics(lineFont).height();
        painter.setFont(lineFont);
        painter.drawText(QRect(kPadding, y, width() - 2 * kPadding, lineHeight), Qt::AlignCenter, lines[i]);
        y += lineHeight;
    }
}
