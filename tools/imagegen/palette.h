// Colours shared by the pictures, so that the title buttons, the notch
// behind them and the panel body meet without seams.
#pragma once

#include <QColor>

namespace palette {

// Panel body, title-button face and the notch behind the buttons.
inline const QColor lightGrey{0xee, 0xf0, 0xf3};
inline const QColor frameGrey{0xa9, 0xb6, 0xc6};

inline const QColor bandTop{0x2f, 0x74, 0xbf};
inline const QColor bandBottom{0x1c, 0x57, 0x9c};
inline const QColor bandEdge{0x15, 0x45, 0x80};

inline const QColor glyphDark{0x3a, 0x45, 0x53};
inline const QColor glyphGreen{0x2e, 0x9a, 0x52};

inline const QColor discInner{0x25, 0x59, 0x93};
inline const QColor discOuter{0x10, 0x2f, 0x58};
inline const QColor discRim{0x3b, 0x6f, 0xab};

// The sensor icon's label is (228, 108, 10); the sensor body matches it.
inline const QColor sensorOrange{228, 108, 10};
inline const QColor sensorOrangeLight{0xf8, 0xa4, 0x4c};
inline const QColor sensorOrangeRim{0xa8, 0x4a, 0x04};

inline const QColor sensorBlue{0x86, 0xc0, 0xec};
inline const QColor sensorBlueLight{0xd4, 0xea, 0xfa};
inline const QColor sensorBlueRim{0x43, 0x86, 0xc0};

inline const QColor cable{0x3c, 0x41, 0x48};
inline const QColor cableSleeve{0x5d, 0x63, 0x6b};

inline const QColor hintBlue{0x2a, 0x66, 0xad};
inline const QColor warnRed{0xd3, 0x22, 0x22};

} // namespace palette
