/*
 * Reads a monitor's maker, product code, serial number and descriptor texts from the first
 * 128-byte EDID block, after checking its fixed header and its checksum. It then turns them into
 * identity strings, using hex text where no descriptor text was given. Every byte read lies inside
 * the first block, which the size check guarantees is present.
 */
#include "display/edid.h"

namespace {

constexpr int kBlockSize = 128;
constexpr int kFirstDescriptor = 54;
constexpr int kDescriptorSize = 18;
constexpr int kDescriptorCount = 4;
constexpr unsigned char kTagSerialText = 0xFF;
constexpr unsigned char kTagModelName = 0xFC;

unsigned Byte(const QByteArray& blob, int at) { return static_cast<unsigned char>(blob.at(at)); }

// Three five-bit letters, 1 = 'A'; anything outside A-Z makes no id.
QString PnpId(unsigned word) {
    QString id;
    for (int shift : {10, 5, 0}) {
        // Each letter is five bits of a big-endian 16-bit word: bits 10–14, then 5–9, then 0–4. A
        // value of 1 gives 'A', so 0 or 27–31 make the whole id empty.
        const unsigned letter = (word >> shift) & 0x1F;
        if (letter < 1 || letter > 26)
            return QString();
        id += QChar(char('A' + letter - 1));
    }
    return id;
}

// A descriptor's 13 text bytes end at a line feed and are padded with
// spaces; anything not printable is left out.
QString DescriptorText(const QByteArray& blob, int at) {
    QString text;
    // The text starts five bytes into the 18-byte descriptor, which leaves 13 bytes.
    for (int i = at + 5; i < at + kDescriptorSize; ++i) {
        const unsigned c = Byte(blob, i);
        if (c == '\n' || c == 0)
            break;
        if (c >= 0x20 && c < 0x7F)
            text += QChar(char(c));
    }
    return text.trimmed();
}

}  // namespace

std::optional<EdidIdentity> ParseEdid(const QByteArray& blob) {
    static const QByteArray header = QByteArray::fromHex("00ffffffffffff00");
    if (blob.size() < kBlockSize || !blob.startsWith(header))
        return std::nullopt;
    // All 128 bytes, the checksum byte included, must add up to a multiple of 256.
    unsigned sum = 0;
    for (int i = 0; i < kBlockSize; ++i)
        sum += Byte(blob, i);
    if (sum % 256 != 0)
        return std::nullopt;

    EdidIdentity identity;
    identity.manufacturer = PnpId(Byte(blob, 8) << 8 | Byte(blob, 9));
    // The product code and serial number are little-endian, unlike the manufacturer word.
    identity.productCode = quint16(Byte(blob, 10) | Byte(blob, 11) << 8);
    identity.serialNumber = quint32(Byte(blob, 12) | Byte(blob, 13) << 8 | Byte(blob, 14) << 16) |
                            quint32(Byte(blob, 15)) << 24;
    // The four 18-byte descriptors occupy bytes 54–125. A later descriptor with the same tag
    // overwrites an earlier one's text.
    for (int k = 0; k < kDescriptorCount; ++k) {
        const int at = kFirstDescriptor + k * kDescriptorSize;
        // Display descriptors start with a zero pixel clock; timings do not.
        if (Byte(blob, at) != 0 || Byte(blob, at + 1) != 0 || Byte(blob, at + 2) != 0)
            continue;
        if (Byte(blob, at + 3) == kTagModelName)
            identity.modelName = DescriptorText(blob, at);
        else if (Byte(blob, at + 3) == kTagSerialText)
            identity.serialText = DescriptorText(blob, at);
    }
    return identity;
}

MonitorIdentity IdentityFromEdid(const EdidIdentity& edid) {
    MonitorIdentity identity;
    identity.make = edid.manufacturer;
    // Falls back to padded hex: product code 0x5b09 gives "0x5b09" (four digits), and serial
    // number 123456 gives "0x0001e240" (eight digits).
    identity.model = !edid.modelName.isEmpty() ? edid.modelName
                                               : QStringLiteral("0x%1").arg(edid.productCode, 4, 16, QLatin1Char('0'));
    identity.serial = !edid.serialText.isEmpty() ? edid.serialText
                                                 : QStringLiteral("0x%1").arg(edid.serialNumber, 8, 16, QLatin1Char('0'));
    return identity;
}
