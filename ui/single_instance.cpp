#include "ui/single_instance.h"

SingleInstance::SingleInstance(const QString& key) : segment(key) {}

SingleInstance::~SingleInstance()
{
    Release();
}

bool SingleInstance::Acquire()
{
    if (segment.isAttached())
        return true;
    // A killed owner leaves the segment behind with no process attached; our
    // detach is then the last one and removes it. A live owner keeps it.
    if (segment.attach(QSharedMemory::ReadWrite))
        segment.detach();
    if (segment.create(1))
        return true;
    // Any other failure (no SysV memory, permissions) is no proof of a
    // second instance: run without the marker rather than refuse to start.
    return segment.error() != QSharedMemory::AlreadyExists;
}

void SingleInstance::Release()
{
    if (segment.isAttached())
        segment.detach();
}
