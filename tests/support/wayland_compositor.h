// A headless Wayland compositor with three outputs in a private directory,
// with a private session bus where it needs one: phoc (wlroots, read and
// set with wlr-randr), kwin_wayland (kscreen-doctor) or mutter (Mutter's
// DisplayConfig on the bus). The destructor stops it and its bus.
#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

namespace kvtest {

class WaylandCompositor {
public:
    enum class Kind { Phoc, KWin, Mutter };

    // Null with `why` when the compositor or its tools are missing or it
    // does not come up within 20 s.
    static std::unique_ptr<WaylandCompositor> Start(Kind kind, QString* why);
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    Kind kind() const { return kind_; }
    // PATH, HOME, XDG_RUNTIME_DIR, WAYLAND_DISPLAY and, for KWin and Mutter,
    // DBUS_SESSION_BUS_ADDRESS: what a client of this compositor needs.
    QProcessEnvironment environment() const { return env_; }
    // The output names in the compositor's own order (HEADLESS-1.., Virtual-0.., Meta-0..).
    QStringList outputNames() const;

    // The independent reader: wayland-info through wl_transforms.py, output
    // name -> "normal", "90", "180", "270" (wl_output's counter-clockwise names).
    QMap<QString, QString> Transforms() const;
    // output name -> logical "WxH", from the same reader.
    QMap<QString, QString> Sizes() const;

    // Whether the compositor's own tool (wlr-randr, kscreen-doctor -j,
    // Mutter's GetCurrentState) lists all three outputs (KWin: switched on).
    bool ToolListsEveryOutput() const;

    // Runs a client of this compositor; exit code, -1 when it did not end in 15 s.
    int Run(const QString& program, const QStringList& args, QByteArray* output = nullptr) const;

    // Switches an output off or on again (KWin: kscreen-doctor; Mutter: a
    // whole layout without it, or with it at the right end). Not on phoc,
    // which reads its outputs at start.
    bool SetOutputEnabled(const QString& name, bool enabled);

    // Ends the compositor (and its bus) now, as when the session goes away.
    void Kill();

    QString logPath() const;

private:
    WaylandCompositor(Kind kind, std::unique_ptr<QTemporaryDir> dir);
    bool Launch(const QStringList& argv, const QProcessEnvironment& env, const QString& log, pid_t* pid, QString* why);
    bool WaitReady(QString* why);
    bool ApplyMutterRow(const QStringList& enabled);

    Kind kind_;
    std::unique_ptr<QTemporaryDir> dir_;
    QProcessEnvironment env_;
    pid_t compositor_ = -1;
    pid_t bus_ = -1;
};

}  // namespace kvtest
