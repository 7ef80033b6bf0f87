// The socket a second start reaches the panel through without a session bus:
// real Unix sockets, the asking side on a thread of its own while this one
// runs the listener's event loop.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "app/activation_socket.h"

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "activation_socket_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs `ask` on a thread while the event loop serves the listener.
bool AskServed(const std::function<bool()>& ask) {
    std::atomic<bool> done{false};
    bool answer = false;
    std::thread asker([&] {
        answer = ask();
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    asker.join();
    return answer;
}

// What a raw client gets back for `line` (the socket closes after one line).
QByteArray RawExchange(const QString& path, const QByteArray& line) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    QByteArray reply;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
        ::write(fd, line.constData(), size_t(line.size())) == line.size()) {
        ::shutdown(fd, SHUT_WR);  // all said
        char buffer[64];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof(buffer))) > 0)
            reply.append(buffer, int(n));
    }
    ::close(fd);
    return reply;
}

class ActivationSocketTest : public testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("kvzelmo-activate");
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(ActivationSocketTest, AskShowsThePanelAndTheFileIsThisUsersAlone) {
    // A dead instance's socket file is replaced.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    auto socket = std::make_unique<ActivationSocket>();
    QString error;
    ASSERT_TRUE(socket->Listen(path, &error)) << error.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u) << "others may reach the socket";

    int asked = 0;
    QObject::connect(socket.get(), &ActivationSocket::activateAsked, [&] { ++asked; });
    EXPECT_TRUE(AskServed([&] { return ActivationSocket::Ask(path, 3000); }));
    EXPECT_TRUE(AskServed([&] { return ActivationSocket::Ask(path, 3000); }));
    EXPECT_EQ(asked, 2);

    socket.reset();
    EXPECT_FALSE(QFile::exists(path)) << "the socket file outlived its instance";
}

TEST_F(ActivationSocketTest, OtherTalkIsNotAnsweredAndShowsNothing) {
    ActivationSocket socket;
    QString error;
    ASSERT_TRUE(socket.Listen(path, &error)) << error.toStdString();
    int asked = 0;
    QObject::connect(&socket, &ActivationSocket::activateAsked, [&] { ++asked; });
    const struct {
        const char* what;
        QByteArray line;
    } cases[] = {
        {"another word", "quit\n"},
        {"a line too long", QByteArray(200, 'a') + "\n"},
        {"nothing, then the end", QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray reply;
        AskServed([&] {
            reply = RawExchange(path, c.line);
            return true;
        });
        EXPECT_TRUE(reply.isEmpty());
    }
    EXPECT_EQ(asked, 0);
    // Still listening after all that.
    EXPECT_TRUE(AskServed([&] { return ActivationSocket::Ask(path, 3000); }));
}

TEST_F(ActivationSocketTest, NoInstanceMeansNoAnswerAtOnce) {
    EXPECT_FALSE(ActivationSocket::Ask(path, 3000));
    EXPECT_FALSE(ActivationSocket::Ask(QString(200, 'x'), 3000));  // longer than a socket path may be
    // A file that is no socket (left by something else).
    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(ActivationSocket::Ask(path, 3000));
}

}  // namespace
