// The built program picks its language from the locale it is started with.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include "text_check.h"

namespace {

// Returns xdotool's trimmed stdout. A run that does not finish within 5 s returns an empty string,
// which the caller treats as "no window yet".
QString Xdotool(const QStringList& args)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    if (!xdotool.waitForFinished(5000))
        return {};
    return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
}

TEST(ProgramLanguage, WindowTitleFollowsTheLocaleAtStart)
{
    // The C locale expects the same title as zh_CN, because the panel is Chinese under C. en_US
    // and de_DE share the English title.
    const struct {
        const char* lang;
        const char* title;
    } cases[] = {
        {"en_US.UTF-8", "Falkrin Zelmo"},
        {"de_DE.UTF-8", "Falkrin Zelmo"},
        {"zh_CN.UTF-8", "Falkrin显示器Zelmo"},
        {"C", "Falkrin显示器Zelmo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // Each locale gets its own TMPDIR and working directory, so nothing one run leaves there
        // is seen by the next.
        QTemporaryDir tmp;
        QTemporaryDir work;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        // Removed so that a platform set for the test process does not carry over to the program.
        // xdotool needs a real visible window.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG in locale lookup, so they are
        // removed and only LANG decides.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work.path());
        program.start(QStringLiteral(KVZELMO_BINARY), QStringList());
        ASSERT_TRUE(program.waitForStarted(5000));

        QString window;
        QElapsedTimer clock;
        clock.start();
        // Polls every 50 ms for up to 10 s and stops early once a window is found or the program
        // exits. The search matches visible windows of this pid whose name starts with "Falkrin",
        // and only the first id is kept.
        while (window.isEmpty() && clock.elapsed() < 10000 && program.state() == QProcess::Running) {
            window = Xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(program.processId()),
                              "--name", "^Falkrin"})
                         .section('\n', 0, 0);
            QThread::msleep(50);
        }
        // When no window is found, stderr is printed to show why.
        EXPECT_FALSE(window.isEmpty()) << program.readAllStandardError().toStdString();
        if (!window.isEmpty()) {
            EXPECT_EQ(Xdotool({"getwindowname", window}), QString::fromUtf8(c.title));
        }

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        // SIGTERM is sent above because the program keeps running until it is told to stop. This
        // checks that it actually ends within 5 s.
        EXPECT_TRUE(program.waitForFinished(5000));
    }
}

}  // namespace

namespace {

// Without an X display the program says so on stderr: in Chinese under a
// Chinese locale, in English otherwise, the C locale included.
TEST(ProgramLanguage, TerminalMessagesAreChineseOnlyUnderAChineseLocale)
{
    const struct {
        const char* lang;
        const char* message;
    } cases[] = {
        {"zh_CN.UTF-8", "kvzelmo：未设置 DISPLAY；需要一个正在运行的 X11 桌面（或 Wayland 会话中的 Xwayland）。"},
        {"C", "kvzelmo: DISPLAY is not set; a running X11 desktop (or Xwayland in a Wayland session) is needed."},
        {"en_US.UTF-8", "kvzelmo: DISPLAY is not set; a running X11 desktop (or Xwayland in a Wayland session) is needed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without DISPLAY the program takes its no-display path. QT_QPA_PLATFORM is removed too,
        // so no other platform is picked in place of X.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(KVZELMO_BINARY), QStringList());
        // With no display the program ends by itself, so no signal is needed. The checks are exit
        // code 1 and the exact stderr text.
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_EQ(QString::fromUtf8(program.readAllStandardError()).trimmed(), QString::fromUtf8(c.message));
    }
}

}  // namespace

namespace {

// kvzelmo --check keeps its "ok"/"warn"/"fail" tags, which scripts read, and
// says the rest in the terminal's language.
TEST(ProgramLanguage, CheckOutputIsChineseUnderAChineseLocale)
{
    // No DISPLAY is set, so every check runs without a desktop. The same output is read under a
    // Chinese locale and under C.
    for (const char* lang : {"zh_CN.UTF-8", "C"}) {
        SCOPED_TRACE(lang);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
        QTemporaryDir work;
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(work.path());
        program.start(QStringLiteral(KVZELMO_BINARY), QStringList{QStringLiteral("--check")});
        ASSERT_TRUE(program.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        // "zh_CN.UTF-8" gives true and "C" gives false. Under C every check line must be free of
        // Han, even though the panel itself is Chinese under C.
        const bool chinese = std::string(lang).rfind("zh", 0) == 0;
        for (const QString& line : lines) {
            // Whatever the language, every line begins with one of the three tags followed by a
            // space.
            EXPECT_TRUE(line.startsWith("ok ") || line.startsWith("warn ") || line.startsWith("fail ")) << line.toStdString();
            EXPECT_EQ(kvtest::HasHan(line), chinese) << line.toStdString();
        }
    }
}

}  // namespace

namespace {

// DISPLAY is left as it is here, because --help exits with code 0 before it needs any display.
TEST(ProgramLanguage, HelpIsChineseOnlyUnderAChineseLocale)
{
    const struct {
        const char* lang;
        const char* firstLine;
    } cases[] = {{"zh_CN.UTF-8", "用法：kvzelmo [选项]"}, {"C", "Usage: kvzelmo [options]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(c.lang));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(KVZELMO_BINARY), QStringList{QStringLiteral("--help")});
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitCode(), 0);
        const QString help = QString::fromUtf8(program.readAllStandardOutput());
        EXPECT_EQ(help.section('\n', 0, 0), QString::fromUtf8(c.firstLine));
        // The option spelling must appear verbatim in both languages: only its description is
        // translated.
        EXPECT_TRUE(help.contains(QLatin1String("  --port PATH"))) << help.toStdString();
    }
}

}  // namespace
