/*
 * A self-pipe turns SIGTERM and SIGINT into work on the event loop. The constructor opens a
 * non-blocking, close-on-exec pipe, watches its read end with a QSocketNotifier and installs the
 * handler. The handler only writes one byte, and Drain then runs on the GUI thread. The pipe is
 * process-wide, so only the first live instance installs anything.
 */
#include "app/termination_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gWakePipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    // write may change errno while the interrupted code could be reading it, so errno is put back
    // before the handler returns.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending wake-up; nothing to do then.
    [[maybe_unused]] ssize_t written = write(gWakePipe[1], &byte, 1);
    errno = savedErrno;
}

void SetHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // A second instance, or a failed pipe2, leaves notifier null; IsInstalled then reports false
    // and the destructor returns at once.
    if (gWakePipe[0] >= 0 || pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier = new QSocketNotifier(gWakePipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::Drain);
    SetHandler(OnTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier)
        return;
    // Default handling comes back before the descriptors close, so a late signal cannot write into
    // a closed pipe.
    SetHandler(SIG_DFL);
    delete notifier;
    notifier = nullptr;
    close(gWakePipe[0]);
    close(gWakePipe[1]);
    gWakePipe[0] = gWakePipe[1] = -1;
}

void TerminationSignals::Drain()
{
    char buffer[16];
    while (read(gWakePipe[0], buffer, sizeof buffer) > 0) {
    }
    QCoreApplication::exit(0);
}
