#include "tools/zelmo-probe/live.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <unistd.h>

#include "serial/commclass.h"
#include "tools/zelmo-probe/json_events.h"

namespace {

// Prints what the port session reports, one JSON line each, as --decode does.
class PrintingSink : public SensorEventSink {
public:
    void reg_Device_Info_Call_Back(int, unsigned int, long long deviceId, unsigned char firstByte,
                                   unsigned char modelCode, unsigned short functionBits) override
    {
        // Only accepted replies reach the sink; the class comes from the session itself.
        const CommClass* s = session.load();
        const DeviceInfoEvent event{true, firstByte, static_cast<uint64_t>(deviceId), modelCode, functionBits,
                                    s != nullptr ? s->GetDeviceClass() : uint8_t{0}};
        Print(DeviceInfoEventJson(event));
    }
    void orientationChangeNotify(long long, int direction) override
    {
        Print(OrientationEventJson(static_cast<uint8_t>(direction)));
    }

    std::atomic<const CommClass*> session{nullptr};

private:
    static void Print(const std::string& line)
    {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);  // one event per line as it happens, also into a pipe
    }
};

// The line set-up reports on standard output; keep that free for the events.
int OpenWithSetupMessagesOnStderr(CommClass& session, const std::string& path)
{
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    if (savedStdout >= 0)
        dup2(STDERR_FILENO, STDOUT_FILENO);
    const int result = session.Open(path, 9600);
    const int openError = errno;
    std::fflush(stdout);
    if (savedStdout >= 0) {
        dup2(savedStdout, STDOUT_FILENO);
        close(savedStdout);
    }
    errno = openError;
    return result;
}

}  // namespace

int RunLive(const std::string& path)
{
    // Blocked here before the session starts its threads, so that they
    // inherit the mask and only this thread takes the signals, synchronously.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    PrintingSink sink;
    auto session = std::make_unique<CommClass>(&sink);
    sink.session.store(session.get());
    if (OpenWithSetupMessagesOnStderr(*session, path) != 1) {
        std::fprintf(stderr, "zelmo-probe: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }

    int exitCode = 0;
    const timespec tick{0, 50 * 1000 * 1000};
    for (;;) {
        const int signal = sigtimedwait(&stopSignals, nullptr, &tick);
        if (signal > 0)
            break;
        if (session->IsStopped()) {
            std::fprintf(stderr, "zelmo-probe: %s sent no device information within 20 s\n", path.c_str());
            exitCode = 1;
            break;
        }
        if (!session->IsReceiving()) {
            std::fprintf(stderr, "zelmo-probe: %s was closed or unplugged\n", path.c_str());
            exitCode = 1;
            break;
        }
    }
    session.reset();  // wakes and joins the session's threads
    return exitCode;
}
