// Monitor identity from EDID blocks laid out as real monitors send them,
// checked against Debian's edid-decode where it is installed.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "display/edid.h"
#include "tests/support/edid_blob.h"

namespace {

using Monitor = kvtest::EdidMonitor;
using kvtest::EdidBlock;

const Monitor kMonitors[] = {
    {"GSM", 23305, 16843009, "LG ULTRAFINE", "912NTAB1R234"},
    {"DEL", 0xA0C4, 0x4C313032, "DELL U2415", "7MT0186F0XSL"},
    {"SAM", 0x0F9B, 0, "S24F350", nullptr},        // serial only as text, here none at all
    {"AUO", 0x123D, 0, nullptr, nullptr},          // a laptop panel: no texts
    {"ACR", 0x0497, 0x7250A5C1, "ABCDEFGHIJKLM", "ZZZZZZZZZZZZZ"},  // 13 letters fill the field
};

// What edid-decode reads from the blob: manufacturer, model, serial number,
// name and serial text, in our terms.
EdidIdentity DecodedByEdidDecode(const QByteArray& blob, const QString& dir) {
    QFile file(dir + QStringLiteral("/monitor.edid"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(blob);
    file.close();
    QProcess tool;
    tool.start(QStringLiteral("edid-decode"), {QStringLiteral("-s"), file.fileName()});
    EXPECT_TRUE(tool.waitForFinished(10000));
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    auto field = [&](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::MultilineOption)
            .match(out)
            .captured(1);
    };
    EdidIdentity identity;
    identity.manufacturer = field(R"(^\s+Manufacturer: (\S+))");
    identity.productCode = quint16(field(R"(^\s+Model: (\d+))").toUInt());
    identity.serialNumber = field(R"(^\s+Serial Number: (\d+))").toUInt();
    identity.modelName = field(R"(Display Product Name: '([^']*)')").trimmed();
    identity.serialText = field(R"(Display Product Serial Number: '([^']*)')").trimmed();
    return identity;
}

TEST(Edid, ReadsTheIdentityOfRealMonitorLayouts) {
    const bool haveEdidDecode = !QStandardPaths::findExecutable(QStringLiteral("edid-decode")).isEmpty();
    QTemporaryDir dir;
    for (const Monitor& m : kMonitors) {
        SCOPED_TRACE(m.manufacturer);
        for (const QByteArray& blob : {EdidBlock(m), EdidBlock(m, 1) + QByteArray(128, '\x02')}) {
            const std::optional<EdidIdentity> identity = ParseEdid(blob);
            ASSERT_TRUE(identity);
            EXPECT_EQ(identity->manufacturer, QString::fromLatin1(m.manufacturer));
            EXPECT_EQ(identity->productCode, m.product);
            EXPECT_EQ(identity->serialNumber, m.serial);
            EXPECT_EQ(identity->modelName, QString::fromLatin1(m.name ? m.name : ""));
            EXPECT_EQ(identity->serialText, QString::fromLatin1(m.serialText ? m.serialText : ""));
        }
        if (!haveEdidDecode)
            continue;
        const EdidIdentity independent = DecodedByEdidDecode(EdidBlock(m), dir.path());
        const EdidIdentity ours = *ParseEdid(EdidBlock(m));
        EXPECT_EQ(ours.manufacturer, independent.manufacturer);
        EXPECT_EQ(ours.productCode, independent.productCode);
        EXPECT_EQ(ours.serialNumber, independent.serialNumber);
        EXPECT_EQ(ours.modelName, independent.modelName);
        EXPECT_EQ(ours.serialText, independent.serialText);
    }
}

TEST(Edid, ShortOrDamagedBlobsGiveNoIdentity) {
    const QByteArray good = EdidBlock(kMonitors[0]);
    // Every cut short of a whole block (AddressSanitizer watches the reads).
    for (int size = 0; size < 128; ++size)
        EXPECT_FALSE(ParseEdid(good.left(size))) << size;
    QByteArray badHeader = good;
    badHeader[0] = '\x01';
    badHeader[127] = char(static_cast<unsigned char>(badHeader[127]) - 1);  // checksum still right
    EXPECT_FALSE(ParseEdid(badHeader));
    QByteArray badChecksum = good;
    badChecksum[100] = char(badChecksum[100] ^ 0x20);
    EXPECT_FALSE(ParseEdid(badChecksum));
    // A manufacturer field outside A-Z: the rest of the identity still reads.
    QByteArray badLetters = good;
    badLetters[8] = '\0';
    badLetters[9] = '\0';
    badLetters[127] = char(static_cast<unsigned char>(good[127]) + 0x1e + 0x6d);
    const std::optional<EdidIdentity> identity = ParseEdid(badLetters);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->manufacturer, QString());
    EXPECT_EQ(identity->modelName, QStringLiteral("LG ULTRAFINE"));
}

}  // namespace
