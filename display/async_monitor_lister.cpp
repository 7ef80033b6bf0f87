#include "display/async_monitor_lister.h"

#include <QMetaObject>
#include <utility>

#include "display/display_backend.h"

AsyncMonitorLister::AsyncMonitorLister(QObject* parent) : QObject(parent) {
    qRegisterMetaType<DisplayMonitorList>();
    qRegisterMetaType<DisplayCallResult>();
    workerContext = new QObject;
    workerContext->moveToThread(&worker);
    connect(&worker, &QThread::finished, workerContext, &QObject::deleteLater);
    worker.setObjectName(QStringLiteral("monitor list"));
    worker.start();
}

AsyncMonitorLister::~AsyncMonitorLister() {
    cancel = true;
    worker.quit();
    worker.wait();
}

void AsyncMonitorLister::request(std::shared_ptr<DisplayBackend> backend) {
    if (running) {
        again = std::move(backend);
        return;
    }
    running = true;
    QMetaObject::invokeMethod(workerContext, [this, backend] { runOnWorker(backend); }, Qt::QueuedConnection);
}

void AsyncMonitorLister::runOnWorker(std::shared_ptr<DisplayBackend> backend) {
    DisplayMonitorList monitors;
    const DisplayCallResult result = backend->listMonitors(&monitors, &cancel);
    if (cancel)
        return;
    // Dropped by Qt if this object is gone by the time it would run.
    QMetaObject::invokeMethod(this, [this, monitors, result] { finished(monitors, result); }, Qt::QueuedConnection);
}

void AsyncMonitorLister::finished(const DisplayMonitorList& monitors, const DisplayCallResult& result) {
    running = false;
    // Asked again meanwhile: one more run follows. This answer still counts,
    // or steady requests would never let one through.
    if (again)
        request(std::exchange(again, nullptr));
    emit listed(monitors, result);
}
