// Settings accessors against real INI files in a temporary working directory.
#include "temp_work_dir.h"
#include "util/cutil.h"
#include "settings/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(work_.isValid()); }

    // Static, and taking the directory as a parameter, so a test can write into a fresh
    // `TempWorkDir` instead of `work_`. The file is truncated before writing.
    static void WriteConfigIn(const kvtest::TempWorkDir& dir, const QByteArray& content) {
        QFile f(dir.filePath(kConfigFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    void WriteConfig(const QByteArray& content) { WriteConfigIn(work_, content); }
    // Returns empty bytes when the file is missing.
    QByteArray ReadConfig() {
        QFile f(work_.filePath(kConfigFileName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    kvtest::TempWorkDir work_;
};

// Everything a first start sees: enabled, back-mounted, turn 0, and the two
// true-by-default options.
void ExpectDefaults(const QString& id) {
    EXPECT_FALSE(CUtil::GetSensorDisableStatus(id));
    // Both values are preset to -1, so the test shows that the call writes them rather than
    // leaving them untouched.
    int side = -1, turn = -1;
    CUtil::GetSensorPasteSettings(id, side, turn);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(turn, 0);
    EXPECT_FALSE(CUtil::IsDisableAllSensor());
    EXPECT_TRUE(CUtil::IsAutoHideAfterAutoRun());
}

TEST_F(SettingsTest, WithoutFileEveryKeyHasItsDefaultAndNothingIsCreated) {
    ExpectDefaults("12345670");
    EXPECT_FALSE(QFile::exists(work_.filePath(kConfigFileName)));
}

TEST_F(SettingsTest, ReadsEveryKeyFromGeneralSection) {
    WriteConfig("[General]\n"
                "sensorID_12345670=true\n"
                "12345670_pasteOnSideType=1\n"
                "12345670_pasteOrientationType=3\n"
                "disableAllSensor=true\n"
                "autoHiddenAfterAutoRun=false\n");
    EXPECT_TRUE(CUtil::GetSensorDisableStatus("12345670"));
    int side = 0, turn = 0;
    CUtil::GetSensorPasteSettings("12345670", side, turn);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(turn, 3);
    EXPECT_TRUE(CUtil::IsDisableAllSensor());
    EXPECT_FALSE(CUtil::IsAutoHideAfterAutoRun());

    // Per-sensor keys belong to their sensor only.
    EXPECT_FALSE(CUtil::GetSensorDisableStatus("1234567"));
    CUtil::GetSensorPasteSettings("1234567", side, turn);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(turn, 0);
}

TEST_F(SettingsTest, FileIsTheOneInTheCurrentWorkingDirectory) {
    WriteConfig("[General]\ndisableAllSensor=true\nautoHiddenAfterAutoRun=false\n");
    ASSERT_TRUE(CUtil::IsDisableAllSensor());
    // Once this directory is the working directory, the file written in `work_` is no longer seen,
    // and defaults come back.
    kvtest::TempWorkDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    ExpectDefaults("12345670");
}

TEST_F(SettingsTest, DisableStatusIsWrittenAtOnceUnderGeneral) {
    WriteConfig("[General]\ndisableAllSensor=true\n");
    CUtil::SetSensorDisableStatus("12345670", true);
    // Written when the call returns, not at exit, and other keys are kept.
    const QByteArray file = ReadConfig();
    EXPECT_TRUE(file.contains("[General]\n")) << file.constData();
    EXPECT_TRUE(file.contains("\nsensorID_12345670=true\n")) << file.constData();
    EXPECT_TRUE(file.contains("\ndisableAllSensor=true\n")) << file.constData();
    EXPECT_TRUE(CUtil::GetSensorDisableStatus("12345670"));

    CUtil::SetSensorDisableStatus("12345670", false);
    EXPECT_TRUE(ReadConfig().contains("\nsensorID_12345670=false\n"));
    EXPECT_FALSE(CUtil::GetSensorDisableStatus("12345670"));
}

TEST_F(SettingsTest, ValuesThatDoNotConvertReadAsZero) {
    struct Case {
        const char* raw;
        bool asBool;
        int asInt;
    };
    // Qt alone would read any unknown text as true; "1,2" parses as a list.
    const Case cases[] = {
        {"true", true, 0},  {"TRUE", true, 0},     {"false", false, 0}, {"1", true, 1},
        {"2", true, 2},     {"0", false, 0},       {"-1", true, -1},    {"yes", false, 0},
        {"garbage", false, 0}, {"", false, 0},     {"1,2", false, 0},   {"3.5", false, 0},
        {"0x10", false, 0}, {"\"quoted\"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // A fresh directory per case: Qt keeps a parsed file until its size
        // or time stamp changes, and these rewrites come within a millisecond.
        kvtest::TempWorkDir caseDir;
        ASSERT_TRUE(caseDir.isValid());
        WriteConfigIn(caseDir, QByteArray("[General]\nsensorID_7=") + c.raw + "\n7_pasteOnSideType=" + c.raw +
                    "\n7_pasteOrientationType=" + c.raw + "\ndisableAllSensor=" + c.raw +
                    "\nautoHiddenAfterAutoRun=" + c.raw + "\n");
        EXPECT_EQ(CUtil::GetSensorDisableStatus("7"), c.asBool);
        EXPECT_EQ(CUtil::IsDisableAllSensor(), c.asBool);
        EXPECT_EQ(CUtil::IsAutoHideAfterAutoRun(), c.asBool);
        // The values are preset to -9, so a reading of 0 shows that 0 was written.
        int side = -9, turn = -9;
        CUtil::GetSensorPasteSettings("7", side, turn);
        EXPECT_EQ(side, c.asInt);
        EXPECT_EQ(turn, c.asInt);
    }
}

TEST_F(SettingsTest, FileThatIsNotIniGivesDefaults) {
    // The length is given explicitly because the bytes contain a NUL. Without it the array would
    // stop at the first byte.
    WriteConfig(QByteArray("\x00\xff\xfe garbage [[[ =\n\x01\x02=\x03", 21));
    ExpectDefaults("12345670");
}

TEST_F(SettingsTest, FileThatCannotBeReadOrWrittenGivesDefaults) {
    // A directory in the file's place defeats reading and writing, even as root.
    ASSERT_TRUE(QDir(work_.path()).mkdir(kConfigFileName));
    CUtil::SetSensorDisableStatus("12345670", true);
    ExpectDefaults("12345670");
}

TEST_F(SettingsTest, UnwritableDirectoryLosesWritesSilently) {
    // Nobody, root included, can create files in /proc.
    ASSERT_TRUE(QDir::setCurrent("/proc"));
    // Both results are captured before the working directory is restored, and the expectations run
    // afterwards. A failure therefore cannot leave the test in `/proc`.
    CUtil::SetSensorDisableStatus("12345670", true);
    const bool readBack = CUtil::GetSensorDisableStatus("12345670");
    const bool created = QFile::exists(QString("/proc/") + kConfigFileName);
    ASSERT_TRUE(QDir::setCurrent(work_.path()));
    EXPECT_FALSE(created);
    EXPECT_FALSE(readBack);
}

TEST_F(SettingsTest, ByteOrderMarkDoesNotHideTheFirstKey) {
    const char* const cases[] = {
        "\xEF\xBB\xBF" "disableAllSensor=true\nautoHiddenAfterAutoRun=false\n",
        "\xEF\xBB\xBF" "[General]\ndisableAllSensor=true\nautoHiddenAfterAutoRun=false\n",
    };
    for (const char* text : cases) {
        // `text + 3` skips the three byte-order-mark bytes, so the trace prints readable text.
        SCOPED_TRACE(text + 3);
        kvtest::TempWorkDir caseDir;
        ASSERT_TRUE(caseDir.isValid());
        WriteConfigIn(caseDir, text);
        auto content = [&] {
            QFile f(caseDir.filePath(kConfigFileName));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        EXPECT_TRUE(CUtil::IsDisableAllSensor());
        EXPECT_FALSE(CUtil::IsAutoHideAfterAutoRun());
        // Reading alone must leave the file byte-identical, byte-order mark included.
        EXPECT_EQ(content(), QByteArray(text)) << "reading changed the file";

        // A write rewrites the file; the first key keeps its name and value.
        CUtil::SetSensorDisableStatus("12345670", true);
        // The rewrite drops the byte-order mark and keeps `disableAllSensor` under its real name.
        EXPECT_FALSE(content().startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(content().contains("\ndisableAllSensor=true\n")) << content().constData();
        EXPECT_TRUE(CUtil::IsDisableAllSensor());
    }
}

TEST_F(SettingsTest, AccessorsUseTheChosenFileWhateverTheWorkingDirectory) {
    QTemporaryDir config;
    const QString path = config.filePath("kvZelmo/kvZelmoConfig.ini");
    SetSettingsFilePath(path);
    CUtil::SetSensorDisableStatus("12345670", true);
    // The chosen path is cleared before the checks, so a failed assertion cannot leave it set for
    // later tests.
    SetSettingsFilePath(QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the first write creates the file and its folder";
    EXPECT_TRUE(f.readAll().contains("sensorID_12345670=true"));
    // No file appears in the working directory, which shows that the write went only to the chosen
    // path.
    EXPECT_FALSE(QFile::exists(work_.filePath(kConfigFileName)));
}

TEST(SettingsFilePlace, StandardPlaceFollowsXdgConfigHome) {
    kvtest::ScopedEnv xdg("XDG_CONFIG_HOME", QByteArray("/tmp/kvtest-config"));
    // The settings path is `$XDG_CONFIG_HOME/kvZelmo/kvZelmoConfig.ini`.
    EXPECT_EQ(StandardSettingsFilePath(), "/tmp/kvtest-config/kvZelmo/kvZelmoConfig.ini");
}

TEST(SettingsFilePlace, FileLeftInTheWorkingDirectoryIsCopiedOnce) {
    struct Case {
        const char* name;
        const char* target;  // null: absent
        const char* legacy;  // null: absent
        bool copied;
    };
    // A copy happens only when the working-directory file exists and the target does not. An
    // existing target is never overwritten.
    const Case cases[] = {
        {"only legacy", nullptr, "[General]\nsensorMap_1=DP-1\n", true},
        {"both", "[General]\nsensorMap_1=HDMI-1\n", "[General]\nsensorMap_1=DP-1\n", false},
        {"only target", "[General]\nsensorMap_1=HDMI-1\n", nullptr, false},
        {"neither", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home, work;
        const QString target = home.filePath("config/kvZelmo/kvZelmoConfig.ini");
        const QString legacy = work.filePath("kvZelmoConfig.ini");
        // Creates the parent folders first. A null `text` stands for an absent file. The `ASSERT`
        // inside the lambda returns only from the lambda.
        auto put = [](const QString& path, const char* text) {
            if (!text)
                return;
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        auto read = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
        };
        put(target, c.target);
        put(legacy, c.legacy);
        EXPECT_EQ(AdoptLegacySettingsFile(target, legacy), c.copied);
        // The target keeps its own content when it had some. It receives the legacy content only
        // when a copy happened. Otherwise it stays absent.
        const char* expected = c.target ? c.target : (c.copied ? c.legacy : "<absent>");
        EXPECT_EQ(read(target), QByteArray(expected));
        EXPECT_EQ(read(legacy), QByteArray(c.legacy ? c.legacy : "<absent>")) << "the old file is left alone";
    }
}

}  // namespace
