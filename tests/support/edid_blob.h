// EDID base blocks laid out as real monitors send them, for tests that need
// a monitor's identity: header, identity, EDID 1.4 features, a 1920x1080
// timing, range limits, then the name and serial descriptors, checksum last.
#pragma once

#include <QByteArray>

namespace kvtest {

struct EdidMonitor {
    const char* manufacturer;  // three capital letters
    quint16 product;
    quint32 serial;
    const char* name;        // nullptr: no name descriptor
    const char* serialText;  // nullptr: no serial descriptor
};

inline QByteArray EdidText(unsigned char tag, const char* text) {
    QByteArray d = QByteArray::fromHex("000000") + char(tag) + '\0';
    QByteArray t = QByteArray(text).left(13);
    if (t.size() < 13)
        t += '\n' + QByteArray(12 - t.size(), ' ');
    return d + t;
}

inline QByteArray EdidBlock(const EdidMonitor& m, unsigned char extensions = 0) {
    QByteArray e = QByteArray::fromHex("00ffffffffffff00");
    const unsigned id = unsigned(m.manufacturer[0] - '@') << 10 | unsigned(m.manufacturer[1] - '@') << 5 |
                        unsigned(m.manufacturer[2] - '@');
    e += char(id >> 8);
    e += char(id & 0xFF);
    e += char(m.product & 0xFF);
    e += char(m.product >> 8);
    for (int i = 0; i < 4; ++i)
        e += char((m.serial >> (8 * i)) & 0xFF);
    e += QByteArray::fromHex("011e0104b53c22789e") + QByteArray(13, '\0') + QByteArray::fromHex("01").repeated(16);
    e += QByteArray::fromHex("023a801871382d40582c4500132b2100001e");
    e += QByteArray::fromHex("000000fd00304b1e5315000a202020202020");
    e += m.name ? EdidText(0xFC, m.name) : EdidText(0x10, "");
    e += m.serialText ? EdidText(0xFF, m.serialText) : EdidText(0x10, "");
    e += char(extensions);
    int sum = 0;
    for (char c : e)
        sum += static_cast<unsigned char>(c);
    e += char((256 - sum % 256) % 256);
    return e;
}

}  // namespace kvtest
