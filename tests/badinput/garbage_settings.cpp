#include "garbage_settings.h"

#include <cstdint>

namespace kvtest {

namespace {

// Random bytes (NUL, high bytes, '=' and ';' included) in lines of up to
// 60. Without '[', '\' and '"': a line that starts a section, ends in a
// continuation or opens a quote hides the lines after it from any reader,
// before and after a write alike, and so would test nothing.
QByteArray Junk(int size, uint32_t seed) {
    QByteArray junk;
    uint32_t state = seed;
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        char byte = static_cast<char>(state >> 24);
        if (byte == '[' || byte == '\\' || byte == '"')
            byte = '\x7f';
        junk.append((state >> 8) % 60 == 0 ? '\n' : byte);
    }
    return junk + '\n';
}

}  // namespace

QList<QPair<QString, QString>> GarbageFileKeys() {
    return {
        {"disableAllSensor", "true"},
        {"autoHiddenAfterAutoRun", "false"},
        {"autoRun", "false"},
        {"12345670_pasteOnSideType", "1"},
        {"12345670_pasteOrientationType", "2"},
        {"sensorMap_87654320", "DUMMY3"},
        {"sensorID_87654320", "true"},
        {"87654320_pasteOrientationType", "3"},
    };
}

QByteArray GarbageSettingsFile(int junkBytes) {
    const int pieces = GarbageFileKeys().size() + 1;
    QByteArray file = Junk(junkBytes / pieces, 1);
    file += "[General]\n";
    uint32_t seed = 2;
    for (const auto& key : GarbageFileKeys()) {
        file += key.first.toLatin1() + '=' + key.second.toLatin1() + '\n';
        file += Junk(junkBytes / pieces, seed++);
    }
    // Half-valid lines: no value, no key, no '=', a value in junk bytes.
    file += "sensorMap_=\n=DUMMY0\nsensorID_12345670\n87654320_pasteOnSide Type=1\nsensorMap_55\xff\x01=\x80\x81\n";
    // A section header that never closes, and a last line that continues
    // into nothing.
    file += QByteArray("[Gen\0eral\n", 10) + "autoRun=true\nsensorMap_12345670=DUMMY9 \\";
    return file;
}

}  // namespace kvtest
