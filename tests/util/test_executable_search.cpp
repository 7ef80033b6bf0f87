// Whether a program is installed: the answer is kept while the searched
// directories stay as they are, and renewed once one of them changes.
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "temp_work_dir.h"
#include "util/executable_search.h"
#include "wait_until.h"

namespace {

bool WriteProgram(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(ExecutableSearch, KeepsItsAnswerUntilASearchedDirectoryChanges) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    QCoreApplication app(argc, argv);
    QTemporaryDir onPath, sbin;
    kvtest::ScopedEnv path("PATH", onPath.path().toLocal8Bit());
    ExecutableSearch search;
    QSignalSpy changed(&search, &ExecutableSearch::changed);

    EXPECT_TRUE(search.find("zelmo-tool").isEmpty());
    EXPECT_TRUE(search.find("zelmo-extra", {sbin.path()}).isEmpty());
    ASSERT_TRUE(WriteProgram(onPath.filePath("zelmo-tool")));
    // Not searched again before the change is reported.
    EXPECT_TRUE(search.find("zelmo-tool").isEmpty());
    ASSERT_TRUE(kvtest::WaitUntil([&] { return changed.count() > 0; }));
    EXPECT_EQ(search.find("zelmo-tool"), onPath.filePath("zelmo-tool"));

    // The extra directories are watched as well.
    ASSERT_TRUE(WriteProgram(sbin.filePath("zelmo-extra")));
    ASSERT_TRUE(kvtest::WaitUntil([&] { return !search.find("zelmo-extra", {sbin.path()}).isEmpty(); }));
    EXPECT_TRUE(search.find("zelmo-extra").isEmpty()) << "found outside PATH without being asked to look there";
}

}  // namespace
