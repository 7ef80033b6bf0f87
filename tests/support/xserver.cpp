/*
 * Starts a private X server (Xvfb, Xorg with the dummy driver, or Xephyr) for a test. Each Start
 * function checks its preconditions, creates a temporary directory, builds an XServer and calls
 * Launch. Launch forks and execs the server with -displayfd 3, then waits for the display number
 * on a pipe, with a 15 s limit. The temporary directory holds the log and the Xorg config, and
 * lives as long as the object. Stop runs from the destructor and also after a failed launch, so a
 * server that never became ready is not left running.
 */
#include "xserver.h"

#include "child_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kvtest {
namespace {

// This single limit covers Launch's whole wait, including both polling the pipe and checking
// whether the server died.
constexpr int kReadyTimeoutMs = 15000;

// Xorg with the dummy driver: the tests' and the benchmarks' one config.
QByteArray DummyConfig() {
    // Returns an empty array when the file cannot be read, and StartXorgDummy treats an empty
    // array as failure.
    QFile file(QStringLiteral(KVZELMO_TEST_SUPPORT_DIR "/xorg-dummy.conf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Owns one descriptor. Raised above 10 so that the child's dup2 onto
// 0..3 never meets one of them, even when the test runs with stdin closed.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(Raise(fd)) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    static int Raise(int fd) {
        if (fd < 0 || fd >= 10) return fd;
        // Returns the lowest free descriptor of 10 or above, with close-on-exec set. Suppose open
        // had returned 1 while the test's stdout was closed: dup2(1, 1) would then change nothing
        // and leave O_CLOEXEC set, so exec would close the server's stdout. If fcntl fails, the
        // original is still closed and -1 is returned.
        int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
        ::close(fd);
        return high;
    }
    int fd_;
};

// Fills the caller's reason; returns null so that Start functions can return it.
std::nullptr_t Refuse(QString* why, const QString& text) {
    if (why) *why = text;
    return nullptr;
}

QString LogTail(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
    return lines.mid(qMax(0, lines.size() - 12)).join('\n');
}

QString DescribeStatus(int status) {
    if (WIFEXITED(status)) return QStringLiteral("exited with code %1").arg(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return QStringLiteral("was killed by signal %1").arg(WTERMSIG(status));
    // Reached only when the child neither exited nor was killed by a signal.
    return QStringLiteral("stopped");
}

}  // namespace

XServer::XServer(Kind kind, std::unique_ptr<QTemporaryDir> dir) : kind_(kind), dir_(std::move(dir)) {}

XServer::~XServer() { Stop(); }

// The log sits in the server's own temporary directory, so it disappears with the object.
QString XServer::logPath() const { return dir_->filePath(QStringLiteral("server.log")); }

std::unique_ptr<XServer> XServer::StartXvfb(QString* why) {
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) return Refuse(why, "cannot create a temporary directory");
    std::unique_ptr<XServer> server(new XServer(Kind::Xvfb, std::move(dir)));
    // -noreset keeps the server's state when its last client disconnects, so one test's client
    // closing does not reset the server for the next.
    const QStringList args{"-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"};
    if (!server->Launch("Xvfb", args, QString(), why)) return nullptr;
    return server;
}

std::unique_ptr<XServer> XServer::StartXorgDummy(QString* why, const QString& extraConfig) {
    // Checked before anything is created, so a non-root run leaves no temporary directory behind.
    if (::geteuid() != 0) return Refuse(why, "Xorg with the dummy driver needs root");
    const QStringList driverDirs{"/usr/lib/xorg/modules/drivers", "/usr/lib64/xorg/modules/drivers"};
    bool haveDriver = false;
    // Finding the driver in either directory is enough.
    for (const QString& d : driverDirs) haveDriver = haveDriver || QFile::exists(d + "/dummy_drv.so");
    if (!haveDriver) return Refuse(why, "the Xorg dummy driver (xserver-xorg-video-dummy) is not installed");

    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) return Refuse(why, "cannot create a temporary directory");
    const QString config = dir->filePath("xorg.conf");
    const QString emptyConfigDir = dir->filePath("xorg.conf.d");
    QFile f(config);
    const QByteArray dummyConfig = DummyConfig();
    if (dummyConfig.isEmpty())
        return Refuse(why, "cannot read " KVZELMO_TEST_SUPPORT_DIR "/xorg-dummy.conf");
    // extraConfig is written after the dummy config in the same file, so its sections add to the
    // base configuration.
    if (!f.open(QIODevice::WriteOnly) || f.write(dummyConfig) < 0 || f.write(extraConfig.toUtf8()) < 0)
        return Refuse(why, "cannot write " + config);
    f.close();
    QDir().mkpath(emptyConfigDir);  // keeps the host's /etc/X11/xorg.conf.d out
    const QString xorgLog = dir->filePath("Xorg.log");

    // The paths are QString copies taken before the directory is moved into the server, so they
    // stay valid after the move.
    std::unique_ptr<XServer> server(new XServer(Kind::XorgDummy, std::move(dir)));
    const QStringList args{"-config", config, "-configdir", emptyConfigDir, "-noreset", "-nolisten", "tcp",
                           "-logfile", xorgLog};
    if (!server->Launch("Xorg", args, QString(), why)) return nullptr;
    return server;
}

std::unique_ptr<XServer> XServer::StartXephyr(const QString& hostDisplay, QString* why) {
    if (hostDisplay.isEmpty()) return Refuse(why, "Xephyr needs a host display");
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) return Refuse(why, "cannot create a temporary directory");
    std::unique_ptr<XServer> server(new XServer(Kind::Xephyr, std::move(dir)));
    const QStringList args{"-screen", "1024x768", "-nolisten", "tcp", "-noreset"};
    if (!server->Launch("Xephyr", args, hostDisplay, why)) return nullptr;
    return server;
}

bool XServer::Launch(const QString& program, const QStringList& args, const QString& displayEnv, QString* why) {
    // findExecutable searches PATH and returns an absolute path, which execve needs because it
    // does no PATH search.
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        Refuse(why, program + " is not installed");
        return false;
    }

    // Everything the child needs is built before fork: after it, only
    // async-signal-safe calls are allowed (Qt may already run threads).
    std::vector<std::string> argStore{exe.toStdString()};
    for (const QString& a : args) argStore.push_back(a.toStdString());
    // -displayfd 3 must match the dup2 of readyWrite onto descriptor 3 in the child.
    argStore.push_back("-displayfd");
    argStore.push_back("3");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only Xephyr gets a DISPLAY, pointing at its host. The other servers get the caller's DISPLAY
    // removed.
    if (displayEnv.isEmpty())
        env.remove("DISPLAY");
    else
        env.insert("DISPLAY", displayEnv);
    std::vector<std::string> envStore;
    for (const QString& kv : env.toStringList()) envStore.push_back(kv.toStdString());
    std::vector<char*> argv, envp;
    // The pointers point into argStore and envStore, so those vectors must not change between here
    // and execve.
    for (auto& s : argStore) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : envStore) envp.push_back(s.data());
    envp.push_back(nullptr);

    // O_TRUNC makes the log hold only this run. O_CLOEXEC keeps these descriptors out of any other
    // process, and the child's dup2 onto 0..3 clears the flag only on those copies.
    Fd log(::open(QFile::encodeName(logPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    Fd devNull(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    int p[2];
    // On failure, the Fd destructors close whatever did open. readyRead and readyWrite are not
    // built until pipe2 has succeeded.
    if (log.get() < 0 || devNull.get() < 0 || ::pipe2(p, O_CLOEXEC) != 0) {
        Refuse(why, QStringLiteral("cannot prepare descriptors: %1").arg(qt_error_string(errno)));
        return false;
    }
    Fd readyRead(p[0]);
    Fd readyWrite(p[1]);

    // Taken before fork so the child can tell whether the parent died before prctl took effect.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        Refuse(why, QStringLiteral("fork failed: %1").arg(qt_error_string(errno)));
        return false;
    }
    if (pid == 0) {
        // The server must not outlive a test process that crashes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent is already gone, the death signal would never come, so the child exits
        // instead of starting an orphaned server.
        if (::getppid() != parent) ::_exit(127);
        sigset_t none;
        // The child inherits the forking thread's signal mask. Clearing it lets the server receive
        // SIGTERM and its other signals.
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::dup2(devNull.get(), 0) < 0 || ::dup2(log.get(), 1) < 0 || ::dup2(log.get(), 2) < 0 ||
            ::dup2(readyWrite.get(), 3) < 0)
            ::_exit(127);
        ::close_range(4, ~0U, 0);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    pid_ = pid;
    // The parent must drop its write end. Otherwise the read end would never report EOF after the
    // server exits or closes descriptor 3.
    readyWrite.reset();
    log.reset();
    devNull.reset();

    // The server writes its display number to the descriptor once it accepts clients.
    QByteArray number;
    bool eof = false;
    QElapsedTimer clock;
    clock.start();
    // Polls the pipe in 50 ms steps. After EOF it only sleeps 20 ms per round, still checking
    // waitpid until the deadline.
    while (clock.elapsed() < kReadyTimeoutMs) {
        if (!eof) {
            pollfd pfd{readyRead.get(), POLLIN, 0};
            if (::poll(&pfd, 1, 50) > 0) {
                char buf[32];
                const ssize_t n = ::read(readyRead.get(), buf, sizeof buf);
                if (n > 0) number.append(buf, int(n));
                if (n == 0) eof = true;
            }
        } else {
            ::usleep(20000);
        }
        // The number counts only once a newline has arrived. For example, "1\n" gives ":1". Text
        // that does not parse as a number breaks out to Stop and reports "not ready".
        if (number.contains('\n')) {
            bool ok = false;
            const int displayNumber = number.trimmed().toInt(&ok);
            if (ok) {
                display_ = QStringLiteral(":%1").arg(displayNumber);
                return true;
            }
            break;
        }
        int status = 0;
        // The server died and has been reaped here. Setting pid_ to -1 keeps Stop and the
        // destructor from touching a reused pid.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            Refuse(why, QStringLiteral("%1 %2 before it was ready:\n%3").arg(program, DescribeStatus(status),
                                                                                 LogTail(logPath())));
            return false;
        }
    }
    // The server may still be running here, so it is stopped before the reason is filled in.
    Stop();
    Refuse(why, QStringLiteral("%1 was not ready within %2 ms:\n%3").arg(program).arg(kReadyTimeoutMs).arg(
                    LogTail(logPath())));
    return false;
}

void XServer::Stop() { StopChild(pid_); }

}  // namespace kvtest
