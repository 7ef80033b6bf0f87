// Turns SIGTERM and SIGINT into an ordinary end of the event loop (exit code
// 0), so the window is destroyed and every port session closed. The handler
// only writes a byte into a pipe; the GUI thread does the rest.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool IsInstalled() const { return notifier != nullptr; }

private:
    void Drain();

    QSocketNotifier* notifier = nullptr;
};
