// A sensor's settled direction turns its paired monitor through xrandr.
// Runs on the reporting session's receive thread.
#include <QMetaObject>
#include <QProcess>
#include <QStringList>

#include "input/touch_mapping.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/csensoritem.h"
#include "ui/kvhomewindow.h"
#include "util/cutil.h"

namespace {

const int kXrandrTimeoutMs = 30000;
const int kCancelCheckMs = 20;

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
    reportRotationOutcome(setScreenOrientation(RotationWord(code), output, &closingDown));
    // Touch and pen devices follow the rotation the server reports now.
    if (touchMapping)
        touchMapping->OutputTurned(output);
}

RotationOutcome setScreenOrientation(const QString& rotationWord, const QString& outputName) {
    return setScreenOrientation(rotationWord, outputName, nullptr);
}

RotationOutcome setScreenOrientation(const QString& rotationWord, const QString& outputName,
                                     const std::atomic<bool>* cancel) {
    RotationOutcome outcome;
    QProcess xrandr;
    xrandr.start(QStringLiteral("xrandr"),
                 {QStringLiteral("--output"), outputName, QStringLiteral("--rotate"), rotationWord},
                 QIODevice::ReadWrite);
    if (!xrandr.waitForStarted()) {
        outcome.result = RotationOutcome::Result::ToolMissing;
        return outcome;
    }
    // Wait in short slices so that closing the program need not wait for a hung tool.
    bool finished = false;
    bool cancelled = false;
    for (int waited = 0; !finished && waited < kXrandrTimeoutMs; waited += kCancelCheckMs) {
        if (cancel && cancel->load()) {
            cancelled = true;
            break;
        }
        finished = xrandr.waitForFinished(kCancelCheckMs);
    }
    if (!finished) {
        // A hung tool is ended so that no stray child outlives the call.
        xrandr.kill();
        xrandr.waitForFinished(-1);
        outcome.result = cancelled ? RotationOutcome::Result::Cancelled : RotationOutcome::Result::TimedOut;
        return outcome;
    }
    if (xrandr.exitStatus() == QProcess::NormalExit && xrandr.exitCode() == 0)
        return outcome;  // warnings on standard error (e.g. about gamma) do not count

    outcome.result = RotationOutcome::Result::ToolFailed;
    outcome.exitStatus = xrandr.exitStatus() == QProcess::NormalExit ? xrandr.exitCode() : -1;
    const QStringList lines = QString::fromLocal8Bit(xrandr.readAllStandardError()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty()) {
            outcome.firstErrorLine = line.simplified();
            break;
        }
    }
    return outcome;
}
