/*
 * Sets a serial line's rate and raw framing through termios, and wraps read, write, a trial open
 * and a sleep with argument checks. set_speed only changes rates listed in its table, and
 * set_Parity then makes the line raw with a 15 s read timeout.
 */
#include "serial/serial_line.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The two arrays are parallel columns: index i pairs a numeric rate with its termios constant, so
// 9600 at index 10 selects B9600.
const int name_arr[] = {2000000, 1500000, 576000, 500000, 460800, 230400, 115200,
                        57600,   38400,   19200,  9600,   4800,   2400};
const speed_t spd_arr[] = {B2000000, B1500000, B576000, B500000, B460800, B230400, B115200,
                           B57600,   B38400,   B19200,  B9600,   B4800,   B2400};
static_assert(sizeof(name_arr) / sizeof(name_arr[0]) == sizeof(spd_arr) / sizeof(spd_arr[0]),
              "rate table columns differ in length");

constexpr cc_t kReadTimeoutDeciseconds = 150;

}  // namespace

int set_speed(int fd, int speed)
{
    termios options{};
    tcgetattr(fd, &options);
    // A rate missing from the table matches no row, so the line keeps its speed and the result is
    // still 0.
    for (size_t i = 0; i < sizeof(name_arr) / sizeof(name_arr[0]); ++i) {
        if (speed != name_arr[i])
            continue;
        // Flushing before and after the change drops bytes sent or received at the old speed.
        tcflush(fd, TCIOFLUSH);
        cfsetispeed(&options, spd_arr[i]);
        cfsetospeed(&options, spd_arr[i]);
        if (tcsetattr(fd, TCSANOW, &options) != 0)
            return 1;  // errno says why
        tcflush(fd, TCIOFLUSH);
    }
    return 0;
}

int set_Parity(int fd, int databits, int parity, int stopbits, int flowCtrl)
{
    termios options{};
    if (tcgetattr(fd, &options) != 0)
        return -1;

    tcflag_t size = 0;
    switch (databits) {
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default:
        errno = EINVAL;  // unsupported data size
        return -1;
    }

    options.c_iflag |= INPCK;
    cfmakeraw(&options);
    // cfmakeraw forces 8 bits; put the requested size back so that 7 means 7.
    options.c_cflag = (options.c_cflag & ~CSIZE) | size;
    // The receiver must be on and modem lines must not gate the line.
    options.c_cflag |= CLOCAL | CREAD;

    switch (parity) {
    case 'n': case 'N':
        options.c_iflag &= ~INPCK;
        options.c_cflag &= ~PARENB;
        break;
    case 'o': case 'O':
        options.c_cflag |= PARODD | PARENB;
        break;
    case 'e': case 'E':
        options.c_cflag &= ~PARODD;
        options.c_cflag |= PARENB;
        break;
    // Space parity only clears parity and the second stop bit; a stopbits value of 2 sets CSTOPB
    // again below.
    case 's': case 'S':
        options.c_cflag &= ~(PARENB | CSTOPB);
        break;
    default:
        errno = EINVAL;  // unsupported parity
        return -1;
    }

    switch (stopbits) {
    case 1: options.c_cflag &= ~CSTOPB; break;
    case 2: options.c_cflag |= CSTOPB; break;
    default:
        errno = EINVAL;  // unsupported stop bits
        return -1;
    }

    if (flowCtrl != 0) {
        options.c_cflag |= CRTSCTS;
    } else {
        // A flag left by an earlier user of the adapter would stall every write.
        options.c_cflag &= ~CRTSCTS;
    }

    tcflush(fd, TCIFLUSH);
    // With VMIN 0, a blocking read returns as soon as any byte is there, or returns 0 after 15 s.
    options.c_cc[VTIME] = kReadTimeoutDeciseconds;
    options.c_cc[VMIN] = 0;
    if (tcsetattr(fd, TCSANOW, &options) != 0)
        return -1;
    return 0;
}

int serial_set_line_input(int fd)
{
    termios options{};
    if (tcgetattr(fd, &options) != 0)
        return -1;
    options.c_lflag |= ICANON;
    tcflush(fd, TCIFLUSH);
    options.c_cc[VTIME] = kReadTimeoutDeciseconds;
    options.c_cc[VMIN] = 0;
    if (tcsetattr(fd, TCSANOW, &options) != 0)
        return -1;
    return 0;
}

int serial_read(int fd, uint8_t* buf, int size)
{
    // No room for even the terminating 0 byte: refuse instead of reading a huge count.
    if (buf == nullptr || size < 1) {
        errno = EINVAL;
        return -1;
    }
    // One byte is held back for the terminating 0: with size 128, at most 127 bytes are read.
    const ssize_t n = read(fd, buf, static_cast<size_t>(size - 1));
    if (n < 0)
        return -1;
    buf[n] = 0;
    return static_cast<int>(n);
}

int serial_write(int fd, const uint8_t* data, int length)
{
    if (length < 0) {
        errno = EINVAL;
        return -1;
    }
    // The count may be below length, so the caller must keep track of its own offset.
    return static_cast<int>(write(fd, data, static_cast<size_t>(length)));
}

int serial_try_open(const char* path)
{
    const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // Returns the errno of the failed open, or 0 when the path opened, closing it again at once.
    if (fd < 0)
        return errno;
    close(fd);
    return 0;
}

void sleep_us(int us)
{
    timespec ts{};
    ts.tv_sec = us / 1000000;
    // Example: 1500000 us gives 1 s and 500000000 ns.
    ts.tv_nsec = static_cast<long>(us % 1000000) * 1000;
    nanosleep(&ts, nullptr);
}
