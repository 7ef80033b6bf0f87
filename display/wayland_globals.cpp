/*
 * Speaks just enough of the Wayland wire protocol to list a compositor's globals. It connects to
 * the display socket, sends get_registry and a sync in one write, then reads until the sync's done
 * event arrives, collecting each global's interface name on the way. Incoming bytes gather in a
 * buffer that is cut into whole messages by their size field; a partial message waits for the next
 * recv. Each exit goes through fail or the done branch, and Fd closes the socket on all of them.
 */
#include "display/wayland_globals.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The wire format: each message is the object id, then the size in bytes
// (high 16 bits) and the opcode (low 16), then the arguments, all 32-bit
// words in the host's byte order; strings are a length (with the NUL) and
// the bytes padded to a whole word.
constexpr uint32_t kDisplayId = 1;   // wl_display, always there
// The client picks these new_id values for its two requests, and the replies are told apart only
// by these object ids.
constexpr uint32_t kRegistryId = 2;  // the wl_registry we ask for
constexpr uint32_t kCallbackId = 3;  // the wl_callback of the sync after it
constexpr uint16_t kGetRegistry = 1, kSync = 0;        // wl_display requests
constexpr uint16_t kDisplayError = 0, kGlobal = 0, kDone = 0;  // events
constexpr size_t kHeaderBytes = 8;

// Owns the socket descriptor so that each early return closes it.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

uint32_t Word(const QByteArray& buffer, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, buffer.constData() + offset, sizeof value);
    return value;
}

void AppendWords(QByteArray& out, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words)
        out.append(reinterpret_cast<const char*>(&w), sizeof w);
}

// wl_registry.global(name, interface, version): the interface, if well formed.
std::optional<QString> GlobalInterface(const QByteArray& message) {
    // A global's arguments are the 32-bit name at offset 8 and the interface string's length at
    // offset 12, so a message shorter than 16 bytes carries no string.
    if (message.size() < int(kHeaderBytes + 8))
        return std::nullopt;
    const uint32_t length = Word(message, kHeaderBytes + 4);
    const size_t start = kHeaderBytes + 8;
    if (length == 0 || start + length > size_t(message.size()))
        return std::nullopt;
    // The length counts the NUL, so length - 1 characters are taken: a length of 8 yields the 7
    // characters of wl_seat.
    return QString::fromLatin1(message.constData() + start, int(length) - 1);
}

}  // namespace

QString WaylandSocketPath(const QProcessEnvironment& env) {
    const QString display = env.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (display.isEmpty())
        return QString();
    if (display.startsWith(QLatin1Char('/')))
        return display;
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return runtime.isEmpty() ? QString() : runtime + QLatin1Char('/') + display;
}

std::optional<QStringList> WaylandGlobals(const QProcessEnvironment& env, int timeoutMs, QString* why) {
    const auto fail = [why](const QString& reason) -> std::optional<QStringList> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QByteArray path = QFile::encodeName(WaylandSocketPath(env));
    sockaddr_un address{};
    if (path.isEmpty())
        return fail(QStringLiteral("no Wayland display (WAYLAND_DISPLAY or XDG_RUNTIME_DIR is not set)"));
    // sun_path needs one byte left for the terminating NUL, which the zeroed address already
    // holds.
    if (size_t(path.size()) >= sizeof address.sun_path)
        return fail(QStringLiteral("Wayland socket path too long"));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    Fd socket;
    socket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket.fd < 0 || ::connect(socket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return fail(QStringLiteral("cannot reach the Wayland compositor at %1: %2")
                        .arg(QString::fromLocal8Bit(path), QString::fromLocal8Bit(std::strerror(errno))));

    QByteArray request;
    // Each request is three words, 12 bytes: the wl_display id, the size 12 in the high half with
    // the opcode in the low half, then the new object's id.
    AppendWords(request, {kDisplayId, (12u << 16) | kGetRegistry, kRegistryId});
    AppendWords(request, {kDisplayId, (12u << 16) | kSync, kCallbackId});
    if (::send(socket.fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
        return fail(QStringLiteral("the Wayland compositor closed the connection"));

    QStringList globals;
    QByteArray buffer;
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Whole messages first; the sync's answer comes after every global.
        while (size_t(buffer.size()) >= kHeaderBytes) {
            const uint32_t object = Word(buffer, 0);
            const uint32_t sizeAndOpcode = Word(buffer, 4);
            const uint32_t size = sizeAndOpcode >> 16;
            const uint16_t opcode = uint16_t(sizeAndOpcode & 0xffff);
            // A size below the header would never shrink the buffer and the loop would spin, so
            // such a message ends the read.
            if (size < kHeaderBytes)
                return fail(QStringLiteral("the Wayland compositor sent a malformed message"));
            if (size_t(buffer.size()) < size)
                break;
            const QByteArray message = buffer.left(int(size));
            buffer.remove(0, int(size));
            if (object == kRegistryId && opcode == kGlobal) {
                if (const std::optional<QString> name = GlobalInterface(message))
                    globals << *name;
            } else if (object == kCallbackId && opcode == kDone) {
                return globals;
            } else if (object == kDisplayId && opcode == kDisplayError) {
                return fail(QStringLiteral("the Wayland compositor refused the registry request"));
            }
        }
        pollfd ready{socket.fd, POLLIN, 0};
        // Each wait gets only what is left of the single deadline, so repeated partial reads
        // cannot stretch the total past timeoutMs.
        const int waited = ::poll(&ready, 1, int(deadline.remainingTime()));
        // An interrupted poll is retried with the time that remains.
        if (waited < 0 && errno == EINTR)
            continue;
        // Zero here means the deadline passed with nothing to read.
        if (waited <= 0)
            return fail(QStringLiteral("the Wayland compositor did not answer within %1 ms").arg(timeoutMs));
        char chunk[4096];
        const ssize_t got = ::recv(socket.fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return fail(QStringLiteral("the Wayland compositor closed the connection"));
        buffer.append(chunk, int(got));
    }
}
