// The administrator's settings beside the user's: system defaults, locked
// keys (exact names and "*" patterns), and what a write may change. Real INI
// files: the user's in a temporary working directory, the system's in a
// temporary directory named by XDG_CONFIG_DIRS.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "settings/settings_file.h"
#include "settings/settings_store.h"
#include "settings/system_settings.h"
#include "temp_work_dir.h"

namespace {

using kvtest::ScopedEnv;
using kvtest::TempWorkDir;

// Makes the parent directories first, since the system file sits in a kvZelmo subdirectory that a
// fresh temporary directory lacks. Returns true only when the open worked and every byte was
// written. Empty content gives a zero-length file and still counts as success, which the read
// cases rely on when the user's file is empty.
bool WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// An unopenable file reads as an empty array, so an absent user file and an empty one compare
// equal in the write cases' userAfter checks.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// XDG_CONFIG_DIRS with an empty first directory and the system file in the
// second, as on a machine whose first entry holds no kvZelmo file.
class SystemDirs {
public:
    // The initialiser reads first and second, which works only because they are declared before
    // env and so are constructed earlier. With no ini, nothing is written and both directories
    // stay empty.
    explicit SystemDirs(const std::optional<QByteArray>& ini)
        : env("XDG_CONFIG_DIRS", (first.path() + ":" + second.path()).toUtf8()) {
        if (ini)
            WriteFile(File(), *ini);
    }
    // Gives the path even when no file was written; the write test reads it back to prove the
    // system file was not touched.
    QString File() const { return second.filePath(QStringLiteral("kvZelmo/kvZelmoConfig.ini")); }

private:
    // The declaration order carries a rule. The directories must exist before env builds
    // XDG_CONFIG_DIRS from their paths. In reverse destruction, env restores the variable before
    // the directories are removed.
    QTemporaryDir first, second;
    ScopedEnv env;
};

struct ReadCase {
    const char* name;
    std::optional<QByteArray> system;  // none: no system file
    QByteArray user;
    const char* key;
    // Both sides are compared as strings, so "true" here matches a stored true.
    QVariant expected;  // read with the fallback "fallback"
    bool locked;
};

TEST(SystemSettings, ReadsUserThenSystemThenFallbackAndLockedKeysFromTheSystem) {
    const QByteArray mapped = "[General]\nsensorMap_1=DUMMY1\nsensorID_1=true\ndisableAllSensor=true\n";
    // Worked rows follow. In "locked pattern", the user's DUMMY0 loses to the system's DUMMY1
    // because sensorMap_* is locked. In "locked pattern, no system value", the user's DUMMY0 is
    // ignored and the fallback comes back. xsensorMap_1 is not covered by sensorMap_*. lockedKeys
    // under [Other] locks nothing.
    const ReadCase cases[] = {
        {"no file at all", std::nullopt, "", "disableAllSensor", "fallback", false},
        {"system default", mapped, "", "disableAllSensor", "true", false},
        {"user overrides the default", mapped, "[General]\ndisableAllSensor=false\n", "disableAllSensor", "false", false},
        {"locked exact name", "[General]\ndisableAllSensor=true\nlockedKeys=disableAllSensor\n",
         "[General]\ndisableAllSensor=false\n", "disableAllSensor", "true", true},
        {"locked pattern", "[General]\nsensorMap_1=DUMMY1\nlockedKeys=\"sensorMap_*;disableAllSensor\"\n",
         "[General]\nsensorMap_1=DUMMY0\n", "sensorMap_1", "DUMMY1", true},
        {"locked pattern, no system value", "[General]\nlockedKeys=\"sensorMap_*\"\n",
         "[General]\nsensorMap_2=DUMMY0\n", "sensorMap_2", "fallback", true},
        {"a pattern matches whole names only", "[General]\nlockedKeys=\"sensorMap_*\"\n",
         "[General]\nxsensorMap_1=DUMMY0\n", "xsensorMap_1", "DUMMY0", false},
        {"unquoted list", "[General]\ndisableAllSensor=true\nlockedKeys=sensorMap_*;disableAllSensor\n",
         "[General]\ndisableAllSensor=false\n", "disableAllSensor", "true", true},
        {"section other than General", "[Other]\nlockedKeys=disableAllSensor\n[General]\ndisableAllSensor=true\n",
         "[General]\ndisableAllSensor=false\n", "disableAllSensor", "false", false},
    };
    // Each row gets its own working directory and system directories, so no file or environment
    // value carries over to the next row.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir work;
        ASSERT_TRUE(WriteFile(work.filePath(kConfigFileName), c.user));
        SystemDirs system(c.system);
        EXPECT_EQ(ReadSetting(QString::fromLatin1(c.key), QStringLiteral("fallback")).toString(),
                  c.expected.toString());
        EXPECT_EQ(IsSettingLocked(QString::fromLatin1(c.key)), c.locked);
    }
}

TEST(SystemSettings, FirstDirectoryWithTheFileWinsAndAMissingDirectoryIsNone) {
    QTemporaryDir a, b;
    ASSERT_TRUE(WriteFile(a.filePath("kvZelmo/kvZelmoConfig.ini"), "[General]\ndisableAllSensor=true\n"));
    ASSERT_TRUE(WriteFile(b.filePath("kvZelmo/kvZelmoConfig.ini"), "[General]\ndisableAllSensor=false\n"));
    // The search goes in list order and takes the first directory holding the file. The missing
    // directory is passed over, and b wins although a also has one.
    EXPECT_EQ(SystemSettings::FindFile("/nonexistent/kvzelmo:" + b.path() + ":" + a.path()),
              b.filePath("kvZelmo/kvZelmoConfig.ini"));
    EXPECT_EQ(SystemSettings::FindFile("/nonexistent/kvzelmo"), QString());
    EXPECT_EQ(SystemSettings::FindFile("relative/dir:" + a.path()), a.filePath("kvZelmo/kvZelmoConfig.ini"));

    TempWorkDir work;
    ASSERT_TRUE(WriteFile(work.filePath(kConfigFileName), "[General]\nautoRun=false\n"));
    // Here no system file exists, so reads come only from the user's file or the fallback, and no
    // key is locked.
    ScopedEnv env("XDG_CONFIG_DIRS", QByteArray("/nonexistent/kvzelmo"));
    EXPECT_EQ(ReadSetting("autoRun", true).toString(), "false");
    EXPECT_FALSE(ReadSettingsBool("disableAllSensor", false));
    EXPECT_FALSE(IsSettingLocked("disableAllSensor"));
}

// A file that exists but cannot be read gives neither values nor locks, and
// says why. Root reads every file, so the reading runs as nobody.
TEST(SystemSettings, UnreadableSystemFileGivesNoValuesAndNoLocks) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kvZelmo/kvZelmoConfig.ini");
    ASSERT_TRUE(WriteFile(path, "[General]\ndisableAllSensor=true\nlockedKeys=disableAllSensor\n"));
    // Mode 0 leaves the file present but unreadable, which is the case under test, as opposed to a
    // missing file.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
    if (geteuid() != 0) {
        const SystemSettings system(path);
        EXPECT_FALSE(system.problem().isEmpty());
        EXPECT_FALSE(system.contains("disableAllSensor"));
        EXPECT_FALSE(system.isLocked("disableAllSensor"));
        return;
    }
    // The privilege drop happens in a child so that the test process keeps its own IDs. The exit
    // status reports back: 0 means every check held, 1 means a check failed, and 2 means the drop
    // failed.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed before the user, because once the user ID is no longer root the
        // process may not change its group IDs.
        if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0)
            _exit(2);
        const SystemSettings system(path);
        // _exit skips the inherited atexit handlers and test framework teardown in the child.
        _exit(!system.problem().isEmpty() && !system.contains("disableAllSensor") &&
                      !system.isLocked("disableAllSensor")
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Guards against a child ended by a signal, whose status carries no exit code.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "as nobody the file gave values or locks, or no reason";
}

struct WriteCase {
    const char* name;
    QByteArray user;
    QVariantMap values;
    SettingsWriteResult::Kind result;
    QByteArray userAfter;  // the user's file afterwards
};

// The user's file receives only what the user changed; a change of a locked
// key writes nothing at all.
TEST(SystemSettings, WritesOnlyChangesAndNeverALockedKey) {
    const QByteArray system = "[General]\nsensorMap_1=DUMMY1\nautoRun=false\nlockedKeys=\"sensorMap_*\"\n";
    using Kind = SettingsWriteResult::Kind;
    // A value equal to the system's is reported as Written, yet nothing lands in the user's file.
    // Changing a locked key alongside a free one writes neither: autoRun=true is dropped and the
    // user's autoRun=false stays.
    const WriteCase cases[] = {
        {"the system's value again", "", {{"autoRun", false}}, Kind::Written, ""},
        {"a changed value", "", {{"autoRun", true}}, Kind::Written, "[General]\nautoRun=true\n"},
        {"a locked key's own value", "", {{"sensorMap_1", "DUMMY1"}}, Kind::Written, ""},
        {"a locked key changed, beside a free one", "[General]\nautoRun=false\n",
         {{"sensorMap_1", "DUMMY0"}, {"autoRun", true}}, Kind::Locked, "[General]\nautoRun=false\n"},
        {"a locked key without a system value", "", {{"sensorMap_2", "DUMMY0"}}, Kind::Locked, ""},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempWorkDir work;
        const QString userFile = work.filePath(kConfigFileName);
        // With empty content no user file is created, so an empty userAfter also covers a file
        // that never appeared.
        if (!c.user.isEmpty()) {
            ASSERT_TRUE(WriteFile(userFile, c.user));
        }
        SystemDirs dirs(system);
        int told = 0;
        // The observer counts notifications: one per write that is not Locked, and none for a
        // Locked write.
        SetSettingsWriteObserver([&told](bool, const SettingsWrite&) { ++told; });
        const SettingsWriteResult result = WriteSettings(c.values);
        // Cleared before told leaves scope at the end of the iteration, since the lambda holds a
        // reference to it.
        SetSettingsWriteObserver(nullptr);
        EXPECT_EQ(result.kind, c.result);
        EXPECT_EQ(told, c.result == Kind::Locked ? 0 : 1);
        EXPECT_EQ(ReadFile(userFile), c.userAfter);
        EXPECT_EQ(ReadFile(dirs.File()), system) << "the system file was written";
    }
}

TEST(SystemSettings, KeysOfBothFilesAreListed) {
    TempWorkDir work;
    ASSERT_TRUE(WriteFile(work.filePath(kConfigFileName), "[General]\ntouchDevices_DUMMY0=\"Pen\"\n"));
    SystemDirs system(QByteArray("[General]\ntouchDevices_DUMMY1=\"Touch\"\nlockedKeys=\"touchDevices_*\"\n"));
    QStringList keys = SettingKeys("touchDevices_");
    // Sorted so that the comparison does not depend on the order in which the keys come back.
    keys.sort();
    EXPECT_EQ(keys, QStringList({"touchDevices_DUMMY0", "touchDevices_DUMMY1"}));
    EXPECT_EQ(ReadSetting("touchDevices_DUMMY1").toString(), "Touch");
    // The key is listed from the user's file, but touchDevices_* is locked and the system has no
    // value for it, so the user's "Pen" is ignored and an empty value is read.
    EXPECT_EQ(ReadSetting("touchDevices_DUMMY0").toString(), QString()) << "a locked key without a system value";
}

}  // namespace
