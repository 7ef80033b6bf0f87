// A private X server for one test process: started by one of the Start
// functions, stopped (and reaped) by the destructor.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

namespace kvtest {

class XServer {
public:
    enum class Kind { Xvfb, XorgDummy, Xephyr };

    // One 1920x1080 monitor named "screen"; rotation is refused.
    static std::unique_ptr<XServer> StartXvfb(QString* why = nullptr);
    // Xorg with the dummy driver: outputs DUMMY0..DUMMY15, DUMMY0 on at start,
    // the others switched with xrandr (see xrandr_tool.h). Needs root.
    // `extraConfig` is appended to the server's configuration (input devices).
    static std::unique_ptr<XServer> StartXorgDummy(QString* why = nullptr, const QString& extraConfig = QString());
    // A 1024x768 Xephyr window inside hostDisplay; its one output "default"
    // really rotates.
    static std::unique_ptr<XServer> StartXephyr(const QString& hostDisplay, QString* why = nullptr);

    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    Kind kind() const { return kind_; }
    QString display() const { return display_; }  // ":N"
    pid_t pid() const { return pid_; }
    QString logPath() const;                      // the server's stdout and stderr

private:
    XServer(Kind kind, std::unique_ptr<QTemporaryDir> dir);
    bool Launch(const QString& program, const QStringList& args, const QString& displayEnv, QString* why);
    void Stop();

    Kind kind_;
    std::unique_ptr<QTemporaryDir> dir_;
    pid_t pid_ = -1;
    QString display_;
};

}  // namespace kvtest
