// The built program picks its language from the locale it is started with.
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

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
        QTemporaryDir tmp;
        QTemporaryDir work;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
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
        while (window.isEmpty() && clock.elapsed() < 10000 && program.state() == QProcess::Running) {
            window = Xdotool({"search", "--all", "--onlyvisible", "--pid", QString::number(program.processId()),
                              "--name", "^Falkrin"})
                         .section('\n', 0, 0);
            QThread::msleep(50);
        }
        EXPECT_FALSE(window.isEmpty()) << program.readAllStandardError().toStdString();
        if (!window.isEmpty()) {
            EXPECT_EQ(Xdotool({"getwindowname", window}), QString::fromUtf8(c.title));
        }

        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        EXPECT_TRUE(program.waitForFinished(5000));
    }
}

}  // namespace
