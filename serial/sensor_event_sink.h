// The narrow seam through which a port session reports to its owner (the
// home window in the program, a recorder in the tests). Both calls arrive on
// the session's receive thread.
#pragma once

class SensorEventSink {
public:
    virtual ~SensorEventSink() = default;
    // An accepted device-information reply.
    virtual void reg_Device_Info_Call_Back(int reserved, unsigned int instanceNumber, long long deviceId,
                                           unsigned char firstByte, unsigned char modelCode,
                                           unsigned short functionBits) = 0;
    // A confirmed direction (1 to 4) of a registered sensor; also the
    // current one again when the owner asked for it (CommClass::RepeatDirection).
    virtual void orientationChangeNotify(long long deviceId, int direction) = 0;
};
