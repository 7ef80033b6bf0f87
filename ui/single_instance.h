// The marker that keeps a second copy of the program from starting: a
// shared-memory segment the running instance creates and holds.
#pragma once

#include <QSharedMemory>
#include <QString>

class SingleInstance {
public:
    explicit SingleInstance(const QString& key);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the marker; false only when a live
    // instance holds it. A segment left by a killed instance is cleared first.
    bool Acquire();
    void Release();
    bool IsHeld() const { return segment.isAttached(); }

private:
    QSharedMemory segment;
};
