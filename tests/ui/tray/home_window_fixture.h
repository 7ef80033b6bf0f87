// One shown home window per test, in a fresh working directory, published
// in pgHomeWindow as the program does.
#pragma once

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "temp_work_dir.h"
#include "ui/cutil.h"
#include "ui/kvhomewindow.h"

namespace kvtest {

class HomeWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        // Never start hidden, whatever the machine's up time.
        QFile ini(QString::fromUtf8(kConfigFileName));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nautoHiddenAfterAutoRun=false\n");
        ini.close();
        window = std::make_unique<KVHomeWindow>();
        pgHomeWindow = window.get();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        pgHomeWindow = nullptr;
        window.reset();
        gCurrentDeviceModelID = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TempWorkDir work;
    std::unique_ptr<KVHomeWindow> window;
};

}  // namespace kvtest
