// Messages about the sensor adapters, worked out after every port scan from
// what each port session says refused or ended it: the port cannot be
// opened (no permission, busy, other reasons), the device on it never
// identified itself, or brltty may have taken a CH340 adapter.
#include <QStringList>

#include "serial/commclass.h"
#include "ui/error_messages.h"
#include "ui/kvhomewindow.h"
#include "ui/port_failure_message.h"
#include "util/cutil.h"
#include "util/surroundings.h"

namespace {

bool IsCh340(const SerialPortEntry& port) {
    return port.manufacturer.contains(QLatin1String("1a86"), Qt::CaseInsensitive);
}

}  // namespace

void KVHomeWindow::updatePortMessages(const QList<SerialPortEntry>& ports) {
    const int portCodes[] = {kPortNoPermissionCode, kPortBusyCode, kPortOpenFailedCode, kNoSensorAnswersCode};
    if (releasedForOtherSession) {
        // Ports let go for another user's session are nothing to report.
        for (int code : portCodes)
            removeErrorMsg(code);
        removeErrorMsg(kBrlttyCode);
        return;
    }
    // Right after a switch back the other user's program may still hold a
    // port for a moment; it is tried again shortly, without a message.
    const bool reclaiming = CUtil::GetTickCount() < reclaimUntilMs;
    QMap<int, QStringList> portsByCode;
    QString firstOpenReason;
    {
        std::lock_guard<std::mutex> lock(commPortMapMutex);
        for (auto it = commPortMap.cbegin(); it != commPortMap.cend(); ++it) {
            const SerialFailure failure = it.value()->LastFailure();
            const int code = PortFailureCode(failure);
            if (code == 0)
                continue;
            portsByCode[code] << it.key();
            if (code == kPortOpenFailedCode && firstOpenReason.isEmpty())
                firstOpenReason = SystemReason(failure.error);
        }
    }
    // A silent device's port between two sessions (it is asked again after a pause).
    for (auto it = retiredPortFailures.cbegin(); it != retiredPortFailures.cend(); ++it) {
        const int code = PortFailureCode(it.value());
        if (code != 0 && !portsByCode.value(code).contains(it.key()))
            portsByCode[code] << it.key();
    }

    for (int code : portCodes) {
        const QStringList failing = portsByCode.value(code);
        if (failing.isEmpty() || (code == kPortBusyCode && reclaiming)) {
            removeErrorMsg(code);
            continue;
        }
        QString text = ErrorMessageText(code).arg(failing.join(QStringLiteral(", ")));
        if (code == kPortOpenFailedCode)
            text = text.arg(firstOpenReason);
        addErrorMsg(code, text);
    }

    // brltty claims CH340 adapters (their id is shared with braille
    // displays): the adapter then vanishes or cannot be opened.
    bool ch340Listed = false;
    bool ch340Refused = false;
    for (const SerialPortEntry& port : ports) {
        if (!IsSensorAdapter(port) || !IsCh340(port))
            continue;
        ch340Listed = true;
        for (int code : {kPortNoPermissionCode, kPortBusyCode, kPortOpenFailedCode})
            ch340Refused = ch340Refused || portsByCode.value(code).contains(port.systemLocation);
    }
    const bool suspect = ch340Refused || (!ch340Listed && sensorBmpList.isEmpty());
    if (suspect && IsBrlttyInstalled(executables))
        addErrorMsg(kBrlttyCode, ErrorMessageText(kBrlttyCode));
    else
        removeErrorMsg(kBrlttyCode);
}
