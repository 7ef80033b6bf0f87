// Says at once when the serial ports may have changed, so that the port scan
// need not wait for its next poll: udev's monitor socket where udev manages
// the devices (it reports a ttyUSB… once its rules have run, so the node
// already has its final permissions), otherwise inotify on the device
// directory for ttyUSB… nodes. Paths given by hand are watched through
// inotify on their directories in either case. A burst of events gives one
// `changed()`. Everything runs on the thread that owns the object.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;
class QTimer;
struct udev;
struct udev_monitor;

class PortEvents : public QObject {
    Q_OBJECT

public:
    enum class Source { Automatic, Udev, DeviceDirectory };

    // `deviceDir` is where adapter nodes appear when inotify is the source.
    explicit PortEvents(QObject* parent = nullptr, Source source = Source::Automatic,
                        QString deviceDir = QStringLiteral("/dev"));
    ~PortEvents() override;

    // Also report when any of these paths appears, vanishes or changes
    // attributes. A path whose directory does not exist yet is watched
    // through its nearest existing ancestor. Replaces the earlier set.
    void WatchPaths(const QStringList& paths);

    // Which source adapters are reported through; DeviceDirectory also when
    // udev was wanted but its monitor could not be had.
    Source AdapterSource() const { return adapterSource; }
    // False when no event source could be set up: the polls alone find ports.
    bool IsListening() const;

signals:
    void changed();

private:
    bool StartUdevMonitor();
    bool StartDeviceDirectoryWatch();
    void ReadUdev();
    void ReadDeviceDirectory();
    void ReadPathWatch();
    void RearmPathWatch();
    void Notify();

    struct Watch;
    Source adapterSource = Source::DeviceDirectory;
    QString deviceDir;
    QStringList watchedPaths;
    QTimer* settle = nullptr;
    udev* udevContext = nullptr;
    udev_monitor* monitor = nullptr;
    QSocketNotifier* udevNotifier = nullptr;
    int deviceDirFd = -1;
    QSocketNotifier* deviceDirNotifier = nullptr;
    int pathFd = -1;
    QSocketNotifier* pathNotifier = nullptr;
    std::unique_ptr<Watch> pathWatch;
};
