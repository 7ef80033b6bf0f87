// The display icon's right-click menu.
#pragma once

#include <QPoint>

class CMyDisplayBmp;

void ShowDisplayContextMenu(CMyDisplayBmp* display, const QPoint& globalPos);
