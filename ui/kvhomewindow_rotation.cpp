// A sensor's settled direction turns its paired monitor through the display
// backend (xrandr on X11).
// Runs on the reporting session's receive thread.
#include <QMetaObject>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "display/display_backend.h"
#include "display/display_rotation.h"
#include "input/touch_mapping.h"
#include "serial/commclass.h"
#include "ui/cmydisplaybmp.h"
#include "ui/cmysensorbmp.h"
#include "ui/csensoritem.h"
#include "ui/cutil.h"
#include "ui/kvhomewindow.h"
#include "ui/turn_gate.h"

namespace {

// Far longer than any desktop tool takes to apply a layout, even on a busy
// ARM64 machine; far shorter than the tools' own time-outs.
constexpr int kTurnWaitMs = 3000;

}  // namespace

void KVHomeWindow::orientationChangeNotify(long long deviceId, int direction) {
    QString output;
    QString sensorId;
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

        if (icon->GetOrientaitonValue() != direction) {
            icon->SetOrientaitonValue(static_cast<uint8_t>(direction));
            // Widgets belong to the GUI thread: ask it to repaint. The posted
            // call is dropped by Qt if the icon is deleted before it runs.
            QMetaObject::invokeMethod(icon, "update", Qt::QueuedConnection);
        }
        icon->settledDirection = direction;
        sensorId = icon->GetIDString();

        const CSensorItem* item = icon->GetSensorItem();
        if (const CMyDisplayBmp* display = icon->GetLinkedDisplay())
            output = display->GetDisplayUIDString();
        // With no monitor there is nothing to turn, and the direction is not
        // acted on: the monitor follows it as soon as the icon is paired
        // (see askForOwedTurns).
        if (output.isEmpty() && !item->disabled)
            return;
        icon->lastDirection = direction;
        if (item->disabled)
            return;
        code = CUtil::AdjustOrienttationBySensorSettings(direction, item->pasteOnSideType,
                                                         item->pasteOrientationType) & 0xFF;
    }
    if (gDisableAllSensor)
        return;
    // One turn at a time: each lays out the desk it finds. A turn whose tool
    // hangs holds the others back only for a while: it has changed nothing
    // by then, so the next may lay out the desk as it is.
    const TurnGate::Pass turnPass(turnGate, std::chrono::milliseconds(kTurnWaitMs), closingDown);
    // The backend bounds the call; a failure is shown in the panel until a turn works again.
    const DisplayRotation rotation = RotationFromCode(code);
    const DisplayCallResult outcome = displayBackend->rotate(output, rotation, &closingDown, kXrandrTimeoutMs);
    reportRotationOutcome(outcome);
    // For the programs following the bus.
    if (outcome.kind == DisplayCallResult::Kind::Done && !output.isEmpty())
        emit sensorTurned(sensorId, output, RotationWord(rotation));
    // Touch and pen devices follow the rotation the X server reports now
    // (on Wayland the compositor maps them itself).
    if (touchMapping && displayBackend->family() == DisplayFamily::X11)
        touchMapping->OutputTurned(output);
}

void KVHomeWindow::turnOwedMonitorsSoon() {
    if (owedTurnsAsked)
        return;
    owedTurnsAsked = true;
    // Callers hold sensorListMutex; the sessions are asked once it is free.
    QMetaObject::invokeMethod(this, [this] {
        owedTurnsAsked = false;
        askForOwedTurns();
    }, Qt::QueuedConnection);
}

void KVHomeWindow::askForOwedTurns() {
    // A paired icon whose sensor's direction was not acted on for this
    // monitor yet (lastDirection 0): its session repeats the direction, and
    // the repeat turns the monitor on the session's own receive thread.
    std::vector<long long> owed;
    {
        std::lock_guard<std::mutex> lock(sensorListMutex);
        for (const CMySensorBmp* icon : qAsConst(sensorBmpList))
            if (icon->GetLinkedDisplay() && icon->lastDirection == 0)
                owed.push_back(icon->GetSensorItem()->deviceId);
    }
    if (owed.empty())
        return;
    std::lock_guard<std::mutex> lock(commPortMapMutex);
    for (CommClass* session : qAsConst(commPortMap))
        if (session->IsRegistered() && std::find(owed.begin(), owed.end(), session->GetDeviceId()) != owed.end())
            session->RepeatDirection();
}

DisplayCallResult setScreenOrientation(const QString& rotationWord, const QString& outputName) {
    return setScreenOrientation(rotationWord, outputName, nullptr, kXrandrTimeoutMs);
}

DisplayCallResult setScreenOrientation(const QString& rotationWord, const QString& outputName,
                                     const std::atomic<bool>* cancel, int timeoutMs) {
    return CurrentDisplayBackend()->rotate(outputName, RotationFromWord(rotationWord).value_or(DisplayRotation::Right),
                                           cancel, timeoutMs);
}
