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
    // Attaching needs the key file: when it is missing (a fresh temporary
    // directory whose new key file got a dead owner's inode, so its key),
    // only create() makes it, and the second round clears the segment.
    for (int round = 0; round < 2; ++round) {
        if (segment.attach(QSharedMemory::ReadWrite))
            segment.detach();
        if (segment.create(1))
            return true;
        // Any other failure (no SysV memory, permissions) is no proof of a
        // second instance: run without the marker rather than refuse to start.
        if (segment.error() != QSharedMemory::AlreadyExists)
            return true;
    }
    return false;
}

void SingleInstance::Release()
{
    if (segment.isAttached())
        segment.detach();
}
