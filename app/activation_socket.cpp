/*
 * Lets a running process be asked, over a Unix stream socket, to show itself, and lets a second
 * process do the asking. The listening side binds a non-blocking socket and accepts all pending
 * connections each time its notifier fires. It keeps each connection as a Client with its own read
 * notifier until one line arrives. Exactly "activate\n" emits activateAsked and gets "ok\n" back,
 * and the connection is closed after its first line either way. Ask is the static, blocking
 * counterpart: it connects, sends the line and waits for the answer, all under one deadline.
 */
#include "app/activation_socket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kActivateLine = "activate\n";
const QByteArray kAnswer = "ok\n";
// Bounds both the size of one read and how many bytes a client may send without a newline before
// it is dropped.
constexpr int kMaxLine = 64;  // anything longer is not ours

// Fills a zeroed sockaddr_un from the path in the file-system encoding. An empty path, or one that
// would fill all of sun_path, is refused, so the byte after the copied name is always the zero
// that ends it.
bool SocketAddress(const QString& path, sockaddr_un* address) {
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof(address->sun_path))
        return false;
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

// Waits for `events` on `fd` until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, const QElapsedTimer& clock, int timeoutMs) {
    for (;;) {
        // The deadline is shared across calls: with timeoutMs 500 and 120 ms already spent, this
        // poll gets at most 380 ms.
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0)
            return false;
        pollfd one{fd, events, 0};
        const int n = ::poll(&one, 1, left);
        // If poll reports only other bits, such as an error or hang-up, the result is false.
        if (n > 0)
            return (one.revents & events) != 0;
        // Only a signal interruption retries, with the time left recomputed.
        if (n == 0 || errno != EINTR)
            return false;
    }
}

}  // namespace

// One accepted connection: its descriptor, the notifier that reports it readable, and the bytes
// read so far while no newline has come.
struct ActivationSocket::Client {
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray received;
};

ActivationSocket::ActivationSocket(QObject* parent) : QObject(parent) {}

// Each client's notifier is released and its descriptor closed before the listening socket. The
// socket file is removed only when Listen succeeded, since listenFd stays -1 otherwise.
ActivationSocket::~ActivationSocket() {
    while (!clients.empty())
        DropClient(clients.back().get());
    if (listenFd >= 0) {
        delete listenNotifier;
        ::close(listenFd);
        ::unlink(QFile::encodeName(listenPath).constData());
    }
}

// error must be non-null: it is written on every failure path without a check.
bool ActivationSocket::Listen(const QString& path, QString* error) {
    sockaddr_un address;
    if (!SocketAddress(path, &address)) {
        *error = QStringLiteral("the path is too long for a local socket");
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::unlink(address.sun_path);
    // Created as this user's alone: no other user may show our panel.
    const mode_t previousMask = ::umask(0077);
    // The umask of 0077 around bind makes the socket file owner-only. The previous mask is
    // restored right after, so later files of the process keep their usual mode.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // errno is saved before umask runs, so a bind failure is reported with its own cause.
    const int bindErrno = errno;
    ::umask(previousMask);
    // Backlog of 4 pending connections. On failure the descriptor is closed and no member is set,
    // so the destructor has nothing to undo.
    if (!bound || ::listen(fd, 4) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(bound ? errno : bindErrno));
        ::close(fd);
        return false;
    }
    listenFd = fd;
    listenPath = path;
    listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listenNotifier, &QSocketNotifier::activated, this, &ActivationSocket::AcceptClients);
    return true;
}

// Accepts until accept4 fails. With the listening socket non-blocking, this ends at EAGAIN once
// the queue is empty. It also ends on any other error, leaving the rest for the next notification.
void ActivationSocket::AcceptClients() {
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;  // EAGAIN: none left
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        Client* raw = client.get();
        // The lambda holds a raw pointer that is valid only while the Client is in clients. This
        // is why DropClient disables the notifier before erasing.
        connect(client->notifier, &QSocketNotifier::activated, this, [this, raw] { ReadClient(raw); });
        clients.push_back(std::move(client));
    }
}

// A client that is slow to write is read as its bytes come, never waited for.
void ActivationSocket::ReadClient(Client* client) {
    char buffer[kMaxLine];
    // At most kMaxLine bytes per call; the notifier fires again while more bytes remain.
    const ssize_t n = ::read(client->fd, buffer, sizeof(buffer));
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Zero is end of file; it and any other read error drop the client.
    if (n <= 0) {
        DropClient(client);
        return;
    }
    client->received.append(buffer, int(n));
    // Example: "act" and then "ivate\n" in two reads. The first stays under kMaxLine and waits;
    // the second completes the line.
    const int end = client->received.indexOf('\n');
    if (end < 0) {
        if (client->received.size() > kMaxLine)
            DropClient(client);
        return;
    }
    // Any first line other than exactly "activate\n", such as "activate now\n", is dropped without
    // an answer. Bytes after the first newline are ignored.
    if (client->received.left(end + 1) == kActivateLine) {
        emit activateAsked();
        // A few bytes into a fresh socket's empty buffer: never blocks.
        (void)::send(client->fd, kAnswer.constData(), size_t(kAnswer.size()), MSG_NOSIGNAL);
    }
    DropClient(client);
}

// Looking the client up first makes a second drop of the same pointer a no-op.
void ActivationSocket::DropClient(Client* client) {
    const auto found = std::find_if(clients.begin(), clients.end(),
                                    [client](const std::unique_ptr<Client>& each) { return each.get() == client; });
    if (found == clients.end())
        return;
    // Deleted later: this may run inside the notifier's own signal.
    client->notifier->setEnabled(false);
    client->notifier->deleteLater();
    ::close(client->fd);
    // Erasing the unique_ptr frees the Client; its notifier, parented to this object, is freed
    // later by the event loop.
    clients.erase(found);
}

// Returns false at once for an unusable path or socket. Otherwise one clock bounds the connect
// wait and every read, and the descriptor is closed on every path.
bool ActivationSocket::Ask(const QString& path, int timeoutMs) {
    sockaddr_un address;
    if (!SocketAddress(path, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
        (errno == EAGAIN && WaitFor(fd, POLLOUT, clock, timeoutMs))) {
        int failure = 0;
        socklen_t length = sizeof(failure);
        // SO_ERROR tells whether a waited-for connect succeeded; after an immediate success it
        // reads zero.
        const bool connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) == 0 && failure == 0;
        if (connected && ::send(fd, kActivateLine.constData(), size_t(kActivateLine.size()), MSG_NOSIGNAL) ==
                             ssize_t(kActivateLine.size())) {
            QByteArray reply;
            char buffer[kMaxLine];
            // Reads until a newline arrives, the peer closes, or the deadline passes; whatever has
            // arrived by then is judged.
            while (!reply.contains('\n') && WaitFor(fd, POLLIN, clock, timeoutMs)) {
                const ssize_t n = ::read(fd, buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                reply.append(buffer, int(n));
            }
            // Only a reply that begins with "ok\n" counts as an answer.
            answered = reply.startsWith(kAnswer);
        }
    }
    ::close(fd);
    return answered;
}
