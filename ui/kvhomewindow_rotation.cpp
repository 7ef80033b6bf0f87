// A sensor's settled direction turns its paired monitor through xrandr.
// Runs on the reporting session's receive thread.
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QProcess>
#include <QStringList>
#include <memory>

#include "input/touch_mapping.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/csensoritem.h"
#include "ui/kvhomewindow.h"
#include "util/cutil.h"

namespace {

const int kCancelCheckMs = 20;
const int kKillWaitMs = 1000;

QString RotationWord(int code) {
    switch (code) {
    case 1: return QStringLiteral("normal");
    case 2: return QStringLiteral("left");
    case 3: return QStringLiteral("inverted");
    default: return QStringLiteral("right");
    }
}

}  // namespace

void KVHomeWindow::orientationChangeNotify(long long deviceId, int direction) {
    QString output;
    int code = 0;
    {
        std::lock_guard<std::mutex> lock(sensorListMutex);
        CMySensorBmp* icon = nullptr;
        for (CMySensorBmp* candidate : sensorBmpList) {
            if (candidate->GetSensorItem()->deviceId == deviceId) {
                icon = candidate;
                break;
            }
        }
        if (!icon || direction == icon->lastDirection)
            return;

        icon->SetOrientaitonValue(static_cast<uint8_t>(direction));
        icon->lastDirection = direction;
        // Widgets belong to the GUI thread: ask it to repaint. The posted call
        // is dropped by Qt if the icon is deleted before it runs.
        QMetaObject::invokeMethod(icon, "update", Qt::QueuedConnection);

        const CSensorItem* item = icon->GetSensorItem();
        if (item->disabled)
            return;
        if (const CMyDisplayBmp* display = icon->GetLinkedDisplay())
            output = display->GetDisplayUIDString();
        code = CUtil::AdjustOrienttationBySensorSettings(direction, item->pasteOnSideType,
                                                         item->pasteOrientationType) & 0xFF;
    }
    if (gDisableAllSensor)
        return;
    reportRotationOutcome(setScreenOrientation(RotationWord(code), output, &closingDown, kXrandrTimeoutMs));
    // Touch and pen devices follow the rotation the server reports now.
    if (touchMapping)
        touchMapping->OutputTurned(output);
}

RotationOutcome setScreenOrientation(const QString& rotationWord, const QString& outputName) {
    return setScreenOrientation(rotationWord, outputName, nullptr, kXrandrTimeoutMs);
}

RotationOutcome setScreenOrientation(const QString& rotationWord, const QString& outputName,
                                     const std::atomic<bool>* cancel, int timeoutMs) {
    RotationOutcome outcome;
    auto xrandr = std::make_unique<QProcess>();
    xrandr->start(QStringLiteral("xrandr"),
                  {QStringLiteral("--output"), outputName, QStringLiteral("--rotate"), rotationWord},
                  QIODevice::ReadWrite);
    // One deadline for starting and running: neither part adds a wait of its
    // own. Waits come in short slices so that closing the program need not
    // wait for a hung tool.
    const QDeadlineTimer deadline(timeoutMs);
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    while (xrandr->state() == QProcess::Starting && !deadline.hasExpired() && !cancelled())
        xrandr->waitForStarted(kCancelCheckMs);
    if (xrandr->state() == QProcess::NotRunning && xrandr->error() == QProcess::FailedToStart) {
        outcome.result = RotationOutcome::Result::ToolMissing;
        return outcome;
    }
    while (xrandr->state() == QProcess::Running && !deadline.hasExpired() && !cancelled())
        xrandr->waitForFinished(kCancelCheckMs);
    if (xrandr->state() != QProcess::NotRunning) {
        // A hung tool is ended so that no stray child outlives the call.
        outcome.result = cancelled() ? RotationOutcome::Result::Cancelled : RotationOutcome::Result::TimedOut;
        xrandr->kill();
        if (!xrandr->waitForFinished(kKillWaitMs)) {
            // Not even SIGKILL ended it yet (stuck in the kernel). Destroying
            // the QProcess would wait up to 30 s more; leave it behind instead.
            (void)xrandr.release();
        }
        return outcome;
    }
    if (xrandr->exitStatus() == QProcess::NormalExit && xrandr->exitCode() == 0)
        return outcome;  // warnings on standard error (e.g. about gamma) do not count

    outcome.result = RotationOutcome::Result::ToolFailed;
    outcome.exitStatus = xrandr->exitStatus() == QProcess::NormalExit ? xrandr->exitCode() : -1;
    const QStringList lines = QString::fromLocal8Bit(xrandr->readAllStandardError()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) {
            outcome.firstErrorLine = line.simplified();
            break;
        }
    }
    return outcome;
}
