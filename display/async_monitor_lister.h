// Lists the monitors on a worker thread, for backends whose listing runs a
// tool or a D-Bus call, and hands the answer to the GUI thread. Requests
// made while one runs are folded into one more run after it.
#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>

#include "display/display_types.h"

class DisplayBackend;

class AsyncMonitorLister : public QObject {
    Q_OBJECT

public:
    explicit AsyncMonitorLister(QObject* parent = nullptr);
    // Stops a running listing (its tool is ended) and waits for the thread.
    ~AsyncMonitorLister() override;

    void request(std::shared_ptr<DisplayBackend> backend);
    bool busy() const { return running; }

signals:
    // On the GUI thread.
    void listed(const DisplayMonitorList& monitors, const DisplayCallResult& result);

private:
    void runOnWorker(std::shared_ptr<DisplayBackend> backend);
    void finished(const DisplayMonitorList& monitors, const DisplayCallResult& result);

    QThread worker;
    QObject* workerContext = nullptr;  // lives on the worker thread
    std::atomic<bool> cancel{false};
    bool running = false;
    std::shared_ptr<DisplayBackend> again;  // asked for while running
};
