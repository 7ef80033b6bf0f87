// The sensor record: its text identifier and the settings it loads.
#include <gtest/gtest.h>

#include "sensor_test_util.h"
#include "ui/csensoritem.h"

namespace {

struct IdCase {
    int64_t deviceId;
    const char* text;
};

class SensorIdStringTest : public testing::TestWithParam<IdCase> {};

// Each of eight bytes, lowest first, becomes its decimal text with no padding or separator. For
// 258, bytes 2, 1 and six zeros give 21000000; 0xFFC8 gives 200, then 255, then six zeros.
TEST_P(SensorIdStringTest, JoinsBytesLeastSignificantFirst) {
    EXPECT_EQ(SensorIdString(GetParam().deviceId), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, SensorIdStringTest,
                         testing::Values(IdCase{0x07060504030201, "12345670"}, IdCase{258, "21000000"},
                                         IdCase{0, "00000000"}, IdCase{0xFFC8, "200255000000"},
                                         // the longest text: 56 bits of 255
                                         IdCase{0xFFFFFFFFFFFFFF, "2552552552552552552550"},
                                         // a full 64-bit value: bytes are unsigned
                                         IdCase{-1, "255255255255255255255255"}));

// Both ids give 123 followed by six zeros, so the text alone cannot tell them apart.
TEST(SensorItemTest, BytesThatJoinAlikeShareOneIdentifier) {
    // bytes 1, 23 and 12, 3 in the first two places
    EXPECT_EQ(SensorIdString(1 | (23 << 8)), SensorIdString(12 | (3 << 8)));
}

// With no stored settings, id, model code and function bits are copied from the parameters, and
// every setting starts at 0 or off.
TEST(SensorItemTest, LoadsDefaultsWithoutFile) {
    kvtest::TempWorkDir dir;
    const RegDeviceParam param = kvtest::MakeParam(0x07060504030201, 7, 0x580);
    CSensorItem item(&param);
    EXPECT_EQ(item.idString, "12345670");
    EXPECT_EQ(item.deviceId, 0x07060504030201);
    EXPECT_EQ(item.modelCode, 7);
    EXPECT_EQ(item.functionBits, 0x580);
    EXPECT_EQ(item.orientationValue, 0);
    EXPECT_FALSE(item.disabled);
    EXPECT_EQ(item.pasteOnSideType, 0);
    EXPECT_EQ(item.pasteOrientationType, 0);
}

// Only keys carrying the record's own id text are read. The false stored for 21000000 affects only
// the other record, which keeps its other defaults.
TEST(SensorItemTest, LoadsStoredSettingsOfItsOwnIdentifier) {
    kvtest::TempWorkDir dir;
    kvtest::SetIniValue("sensorID_12345670", true);
    kvtest::SetIniValue("12345670_pasteOnSideType", 1);
    kvtest::SetIniValue("12345670_pasteOrientationType", 3);
    kvtest::SetIniValue("sensorID_21000000", false);

    const RegDeviceParam mine = kvtest::MakeParam(0x07060504030201);
    const CSensorItem item(&mine);
    EXPECT_TRUE(item.disabled);
    EXPECT_EQ(item.pasteOnSideType, 1);
    EXPECT_EQ(item.pasteOrientationType, 3);

    const RegDeviceParam other = kvtest::MakeParam(258);
    const CSensorItem otherItem(&other);
    EXPECT_FALSE(otherItem.disabled);
    EXPECT_EQ(otherItem.pasteOrientationType, 0);
}

}  // namespace
