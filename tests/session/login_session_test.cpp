// Following the login session through logind, against python3-dbusmock's
// logind template on a private bus.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

#include "logind_mock.h"
#include "ui/login_session.h"
#include "wait_until.h"

namespace {

using kvtest::LogindMock;
using kvtest::WaitUntil;

class LoginSessionTest : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        mock = LogindMock::Start(&why);
        if (!mock) {
            GTEST_SKIP() << why.toStdString();
        }
    }
    std::unique_ptr<LogindMock> mock;
};

// How the session is found, and whether it starts active; each case has a
// session of its own. A session found follows every switch.
TEST_F(LoginSessionTest, FindsTheSessionAndFollowsItsSwitches) {
    struct Case {
        const char* name;
        QString session;      // the session logind holds
        QString xdgSessionId; // what XDG_SESSION_ID says
        bool byPid;           // GetSessionByPID answers with the session
        bool startsActive;
    };
    const Case cases[] = {
        {"named by XDG_SESSION_ID", "c1", "c1", false, true},
        {"found by the process id", "c2", "", true, true},
        {"inactive at start", "c3", "c3", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mock->AddSession(c.session, c.startsActive));
        if (c.byPid) {
            ASSERT_TRUE(mock->AnswerEveryPidWith(c.session));
        }

        LoginSession session(mock->connection(), c.xdgSessionId);
        QSignalSpy changes(&session, &LoginSession::activeChanged);
        ASSERT_TRUE(WaitUntil([&] { return !session.sessionPath().isEmpty(); }));
        EXPECT_EQ(session.sessionPath(), "/org/freedesktop/login1/session/" + c.session);
        if (!c.startsActive) {
            ASSERT_TRUE(WaitUntil([&] { return changes.count() == 1; }));
            EXPECT_FALSE(changes.takeFirst().at(0).toBool());
            ASSERT_TRUE(mock->SetActive(c.session, true));
            ASSERT_TRUE(WaitUntil([&] { return changes.count() == 1; }));
            EXPECT_TRUE(changes.takeFirst().at(0).toBool());
        }
        ASSERT_TRUE(mock->SetActive(c.session, false));
        ASSERT_TRUE(WaitUntil([&] { return changes.count() == 1; }));
        EXPECT_FALSE(changes.takeFirst().at(0).toBool());
        EXPECT_FALSE(session.isActive());
        ASSERT_TRUE(mock->SetActive(c.session, true));
        ASSERT_TRUE(WaitUntil([&] { return changes.count() == 1; }));
        EXPECT_TRUE(changes.takeFirst().at(0).toBool());
        EXPECT_TRUE(session.isActive());
    }
}

// Without a system bus, or outside any session (logind knows no session for
// the process), nothing is followed and the session counts as active.
TEST_F(LoginSessionTest, WithoutBusOrSessionStaysActive) {
    const QDBusConnection noBus =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kvzelmo-bus"), QStringLiteral("kvtest-nobus"));
    ASSERT_FALSE(noBus.isConnected());
    LoginSession withoutBus(noBus, QStringLiteral("c1"));
    EXPECT_TRUE(withoutBus.isActive());

    LoginSession outside(mock->connection(), QString());  // GetSessionByPID is answered by an error
    QSignalSpy changes(&outside, &LoginSession::activeChanged);
    // One connection's calls are answered in order: once this one is, the
    // question about the process was answered before it.
    ASSERT_TRUE(mock->AddSession(QStringLiteral("c9"), true));
    QCoreApplication::processEvents();
    EXPECT_TRUE(outside.isActive());
    EXPECT_TRUE(outside.sessionPath().isEmpty());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(withoutBus.sessionPath().isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("kvtest-nobus"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
