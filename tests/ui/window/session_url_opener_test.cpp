// Web links open through xdg-open with the session's environment: the
// settings the program made for Qt after taking its snapshot stay out.
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/session_url_opener.h"
#include "display/session_environment.h"
#include "wait_until.h"

namespace {

TEST(SessionUrlOpener, StartsXdgOpenWithTheSessionEnvironment)
{
    // A fake xdg-open placed first on PATH records the URL it gets and its whole environment.
    QTemporaryDir tools;
    const QString log = tools.filePath("xdg-open.log");
    QFile script(tools.filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes to a .part file and renames it, so the log exists only once complete and
    // the wait below never reads half a file.
    script.write(("#!/bin/sh\n{ echo \"url=$1\"; env; } > '" + log + ".part' && mv '" + log + ".part' '" + log +
                  "'\n")
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", tools.path().toLocal8Bit() + ":" + oldPath);
    qunsetenv("QT_XCB_GL_INTEGRATION");
    // The snapshot is taken while the fake tool is on PATH and QT_XCB_GL_INTEGRATION is unset.
    // PATH is restored afterwards, so the fake can only be found through the snapshot.
    SessionEnvironment::Capture();
    // What the program then sets for its own Qt.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    qputenv("PATH", oldPath);

    {
        // The opener lives only around the openUrl call, so the started script must still run
        // after the opener is destroyed.
        SessionUrlOpener opener;
        ASSERT_TRUE(QDesktopServices::openUrl(QUrl("https://example.invalid/service.asp?service_code=1000&model=7")));
    }
    ASSERT_TRUE(kvtest::WaitUntil([&] { return QFile::exists(log); }, 10000)) << "xdg-open never ran";
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString seen = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(seen.startsWith("url=https://example.invalid/service.asp?service_code=1000&model=7\n"))
        << seen.toStdString();
    // The variable set after the snapshot must not reach the launched tool.
    EXPECT_FALSE(seen.contains("QT_XCB_GL_INTEGRATION")) << seen.toStdString();
}

}  // namespace
