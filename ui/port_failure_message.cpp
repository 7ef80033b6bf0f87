/*
 * Maps a serial failure's step and errno to a panel message code, and turns an errno into the
 * system's text. Open and LineSetup share one errno test, so EACCES at either step gives the
 * permission code.
 */
#include "ui/port_failure_message.h"

#include <cerrno>
#include <cstring>

#include "ui/error_messages.h"

int PortFailureCode(const SerialFailure& failure) {
    switch (failure.step) {
    case SerialFailure::Step::Open:
    case SerialFailure::Step::LineSetup:
        if (failure.error == EACCES || failure.error == EPERM)
            return kPortNoPermissionCode;
        if (failure.error == EBUSY)
            return kPortBusyCode;
        return kPortOpenFailedCode;
    case SerialFailure::Step::NoAnswer:
        return kNoSensorAnswersCode;
    default:
        return 0;
    }
}

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
