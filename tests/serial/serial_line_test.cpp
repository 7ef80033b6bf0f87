// Line set-up on a real pseudo-terminal, read back with tcgetattr.
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "pty_peer.h"
#include "serial/serial_line.h"

namespace {

// Each test gets a fresh pty with its slave side opened in SetUp, so settings never leak between
// tests.
class SerialLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
        fd = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override
    {
        if (fd >= 0)
            close(fd);
    }
    // If tcgetattr fails, the failure is recorded and a zeroed termios is returned.
    termios Attributes() const
    {
        termios t{};
        EXPECT_EQ(tcgetattr(fd, &t), 0);
        return t;
    }

    PtyPeer peer;
    int fd = -1;
};

TEST_F(SerialLineTest, SessionSettingsGiveRawNineSixHundredEightNOne)
{
    // Stdout is captured to check that successful set-up prints nothing.
    testing::internal::CaptureStdout();
    EXPECT_EQ(set_speed(fd, 9600), 0);
    EXPECT_EQ(set_Parity(fd, 8, 'n', 1, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // success is silent

    const termios t = Attributes();
    EXPECT_EQ(cfgetispeed(&t), speed_t{B9600});
    EXPECT_EQ(cfgetospeed(&t), speed_t{B9600});
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (INPCK | ICRNL | IXON | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    // VTIME counts tenths of a second, so 150 is 15 s. With VMIN 0, a read returns as soon as any
    // byte is there, or with nothing once that time passes.
    EXPECT_EQ(t.c_cc[VTIME], 150);
    EXPECT_EQ(t.c_cc[VMIN], 0);
}

TEST_F(SerialLineTest, SpeedComesFromTheTableAndUnknownRatesChangeNothing)
{
    struct Case {
        int rate;
        speed_t expected;
    };
    // 9601 and 0 are not in the table: set_speed still returns 0 and the line keeps B4800.
    const Case cases[] = {{2000000, B2000000}, {115200, B115200}, {2400, B2400}, {9601, B4800}, {0, B4800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        termios t = Attributes();
        // Each case first sets B4800, so a rate that changes nothing shows up as B4800 afterwards.
        cfsetspeed(&t, B4800);
        ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);

        testing::internal::CaptureStdout();
        EXPECT_EQ(set_speed(fd, c.rate), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        t = Attributes();
        EXPECT_EQ(cfgetispeed(&t), c.expected);
        EXPECT_EQ(cfgetospeed(&t), c.expected);
    }
}

// A pty keeps its own character size and parity enable (always CS8, never
// PARENB), so only the flags it stores are read back here.
TEST_F(SerialLineTest, ParityStopBitsAndFlowControl)
{
    struct Case {
        int databits;
        int parity;
        int stopbits;
        int flow;
        tcflag_t cflagsSet;  // of PARODD, CSTOPB, CRTSCTS
        bool inputCheck;     // INPCK
    };
    // Traced against the preset flags: 'E' clears PARODD and 'o' and 's' leave it set. 'n' and 'N'
    // leave the preset PARODD in place but turn INPCK off. One stop bit clears CSTOPB, and CRTSCTS
    // survives only with flow 1.
    const Case cases[] = {
        {7, 'E', 2, 0, CSTOPB, true},
        {8, 'o', 1, 0, PARODD, true},
        {8, 's', 2, 0, PARODD | CSTOPB, true},
        {8, 'N', 1, 1, PARODD | CRTSCTS, false},
        {8, 'n', 1, 0, PARODD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.parity)) + " flow " + std::to_string(c.flow));
        // Start from a line an earlier user left with all of these set.
        termios t = Attributes();
        // Presetting all three flags means a case expecting one clear proves that set_Parity
        // cleared it.
        t.c_cflag |= PARODD | CSTOPB | CRTSCTS;
        ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);

        testing::internal::CaptureStdout();
        EXPECT_EQ(set_Parity(fd, c.databits, c.parity, c.stopbits, c.flow), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        t = Attributes();
        EXPECT_EQ(t.c_cflag & (PARODD | CSTOPB | CRTSCTS), c.cflagsSet);
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.inputCheck);
        // Every combination leaves the line non-canonical.
        EXPECT_EQ(t.c_lflag & ICANON, 0u);
    }
}

// Failures print nothing: they come back as a result with errno set, for
// the port session to report together with the port's name.
TEST_F(SerialLineTest, UnsupportedSettingsAreRefusedSilentlyWithEinval)
{
    struct Case {
        int databits;
        int parity;
        int stopbits;
        const char* what;
    };
    const Case cases[] = {
        {9, 'n', 1, "data size 9"}, {5, 'n', 1, "data size 5"}, {8, 'x', 1, "parity x"},
        {8, 0, 1, "parity 0"},      {8, 'n', 3, "stop bits 3"}, {8, 'n', 0, "stop bits 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // errno is reset so EINVAL can only come from this call.
        errno = 0;
        EXPECT_EQ(set_Parity(fd, c.databits, c.parity, c.stopbits, 0), -1);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST(SerialLineErrors, NonTerminalGivesItsReasonInErrno)
{
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    testing::internal::CaptureStderr();
    errno = 0;
    // Here set_speed signals failure with 1, while set_Parity and serial_set_line_input give -1.
    EXPECT_EQ(set_speed(pipeFds[0], 9600), 1);
    EXPECT_EQ(errno, ENOTTY);
    errno = 0;
    EXPECT_EQ(set_Parity(pipeFds[0], 8, 'n', 1, 0), -1);
    EXPECT_EQ(errno, ENOTTY);
    errno = 0;
    EXPECT_EQ(serial_set_line_input(pipeFds[0]), -1);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(SerialLineTest, LineInputIsCanonicalWithTheSameTiming)
{
    // Only ICANON differs from the raw set-up; the 15 s VTIME and VMIN 0 are kept.
    ASSERT_EQ(serial_set_line_input(fd), 0);
    const termios t = Attributes();
    EXPECT_NE(t.c_lflag & ICANON, 0u);
    EXPECT_EQ(t.c_cc[VTIME], 150);
    EXPECT_EQ(t.c_cc[VMIN], 0);
}

TEST_F(SerialLineTest, ReadTakesOneByteLessThanTheBufferAndEndsItWithZero)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(set_Parity(fd, 8, 'n', 1, 0), 0);
    testing::internal::GetCapturedStdout();

    // 200 bytes is more than the 128-byte buffer, so the read below is limited by the buffer, not
    // the data.
    peer.Write(std::vector<uint8_t>(200, 0xAB));
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 1000), 1);
    // poll wakes on the first byte, so a short sleep lets the rest of the write reach the slave.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let all 200 bytes arrive

    uint8_t buf[128];
    std::fill(std::begin(buf), std::end(buf), 0xFF);
    // With 128 bytes of room, 127 are read and index 127 becomes 0, overwriting the 0xFF fill.
    ASSERT_EQ(serial_read(fd, buf, sizeof buf), 127);
    EXPECT_EQ(buf[126], 0xAB);
    EXPECT_EQ(buf[127], 0);

    EXPECT_EQ(serial_read(fd, buf, 0), -1);  // no room even for the 0 byte

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    testing::internal::CaptureStderr();
    errno = 0;
    EXPECT_EQ(serial_read(pipeFds[1], buf, sizeof buf), -1);  // the write end cannot be read
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST(SleepUs, SplitsIntoSecondsAndNanoseconds)
{
    // 250000 µs stays under a second, while 1020000 µs needs both a whole second and 20000000 ns.
    for (int us : {250000, 1020000}) {
        const auto start = std::chrono::steady_clock::now();
        sleep_us(us);
        const auto slept =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(slept, us);
        // The 80 ms upper margin allows for scheduling delay yet still catches a wrong split, such
        // as a second lost or doubled.
        EXPECT_LT(slept, us + 80000);
    }
}

}  // namespace
