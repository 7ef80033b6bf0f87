#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QString>

// The panel as the program composes it: background, title buttons, hint,
// two display icons with sensors on them and one waiting sensor. Pictures are
// decoded from the encoded files, scaled smoothly or by nearest pixel.
QImage composePanelMock(const QMap<QString, QByteArray> &files, const QString &fontFamily,
                        bool smooth);
