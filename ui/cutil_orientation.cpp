// Direction code and sensor mounting to rotation code. Pure: no Qt, no state.
#include "ui/cutil.h"

int CUtil::AdjustOrienttationBySensorSettings(int direction, int pasteOnSideType, int pasteOrientationType) {
    // Back-mounted sensor at its base turn: direction 1..4 -> rotation.
    static const int kBase[4] = {3, 2, 4, 1};
    // Wide enough that any int direction can move down without overflow.
    long long value = (direction >= 1 && direction <= 4) ? kBase[direction - 1] : direction;

    // Each quarter turn of the mounting moves the result one step back.
    switch (pasteOrientationType) {
    case 1: value -= 3; break;
    case 2: value -= 2; break;
    case 3: value -= 1; break;
    default: break;
    }
    if (value <= 0) value += 4;

    // Seen from the front, left and right swap.
    if (pasteOnSideType == 1) {
        if (value == 2)
            value = 4;
        else if (value == 4)
            value = 2;
    }
    return int(value & 0xFF);
}
