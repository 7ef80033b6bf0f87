/*
 * Starts a headless Wayland compositor (phoc, kwin_wayland or mutter) as a child process inside a
 * private temporary directory, with its own dbus-daemon session bus for KWin and Mutter, and reads
 * its outputs back. Start builds the environment, launches the bus and then the compositor, and
 * WaitReady polls until both the compositor's own tool and wayland-info (through wl_transforms.py)
 * see all three outputs. Every query runs as a client through Run, with the environment kept in
 * env_. SetOutputEnabled changes the layout through kscreen-doctor or Mutter's DisplayConfig.
 */
#include "wayland_compositor.h"

#include "child_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

namespace {

constexpr int kReadyTimeoutMs = 20000;

// One of mutter's virtual monitors as ApplyMutterRow lays it out: its name, the mode string it
// passes to ApplyMonitorsConfig, and its width, which shifts the next enabled monitor's x.
struct MutterMonitor {
    const char* name;
    const char* mode;
    int width;
};
// The three virtual monitors Start gives mutter, in its order.
const MutterMonitor kMutterMonitors[] = {
    {"Meta-0", "1920x1080@60.000", 1920}, {"Meta-1", "1280x720@60.000", 1280}, {"Meta-2", "1024x768@60.000", 1024}};

// Three headless outputs placed left to right without gaps: each x is the sum of the widths before
// it, so 0, 1920 and 1920+1280 = 3200.
const char* const kPhocIni = R"([core]
xwayland=false

[output:HEADLESS-1]
mode=1920x1080
x=0
y=0

[output:HEADLESS-2]
mode=1280x720
x=1920
y=0

[output:HEADLESS-3]
mode=1024x768
x=3200
y=0
)";

QString ScriptPath() { return QStringLiteral(KVZELMO_TEST_SUPPORT_DIR "/wl_transforms.py"); }

}  // namespace

// Only Start creates instances, and the object owns the temporary directory from the start, so an
// early failure still removes the directory.
WaylandCompositor::WaylandCompositor(Kind kind, std::unique_ptr<QTemporaryDir> dir)
    : kind_(kind), dir_(std::move(dir)) {}

WaylandCompositor::~WaylandCompositor() { Kill(); }

// The destructor calls this too, so every early return from Start also stops whatever Launch has
// already started.
void WaylandCompositor::Kill() {
    StopChild(compositor_);
    StopChild(bus_);
}

QString WaylandCompositor::logPath() const { return dir_->filePath(QStringLiteral("compositor.log")); }

// A bare program name is looked up on the test process's own PATH, not on env's; the resolved path
// replaces argv[0], and *pid is written only on success.
bool WaylandCompositor::Launch(const QStringList& args, const QProcessEnvironment& env, const QString& log,
                               pid_t* pid, QString* why) {
    const QString exe = args.first().contains('/') ? args.first() : QStandardPaths::findExecutable(args.first());
    if (exe.isEmpty()) {
        *why = args.first() + " is not installed";
        return false;
    }
    QStringList resolved = args;
    resolved.first() = exe;
    const pid_t child = SpawnChild(resolved, env, log);
    if (child < 0) {
        *why = "fork failed";
        return false;
    }
    *pid = child;
    return true;
}

// Each nullptr return destroys c, whose destructor stops the processes already started, such as
// the bus when the compositor fails to launch.
std::unique_ptr<WaylandCompositor> WaylandCompositor::Start(Kind kind, QString* why) {
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) {
        *why = "no temporary directory";
        return nullptr;
    }
    std::unique_ptr<WaylandCompositor> c(new WaylandCompositor(kind, std::move(dir)));
    const QString root = c->dir_->path();
    QDir(root).mkpath("run");
    QDir(root).mkpath("home");
    // The private runtime directory is owner-only (0700); the bus socket and the Wayland socket
    // are created inside it.
    QFile::setPermissions(root + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Starts empty rather than as a copy of the test's environment, so the compositor and its
    // clients see only the variables inserted here.
    QProcessEnvironment base;
    base.insert("PATH", "/usr/bin:/bin");
    base.insert("HOME", root + "/home");
    base.insert("XDG_RUNTIME_DIR", root + "/run");
    // Programs under test keep their sanitizers' options (suppressions, exit codes).
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(name))
            base.insert(name, qEnvironmentVariable(name));
    const QString bus = "unix:path=" + root + "/run/bus";
    if (kind != Kind::Phoc) {
        base.insert("DBUS_SESSION_BUS_ADDRESS", bus);
        if (!c->Launch({"dbus-daemon", "--session", "--nofork", "--address=" + bus}, base, root + "/dbus.log",
                       &c->bus_, why))
            return nullptr;
        // Polls every 10 ms, for up to 5 s, for dbus-daemon's socket file, so that the compositor
        // normally finds its bus already listening.
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(root + "/run/bus") && clock.elapsed() < 5000)
            QThread::msleep(10);
    }

    // env is for the compositor alone, while clients get env_, which is built from base. Backend
    // variables such as WLR_* therefore never reach the clients.
    QProcessEnvironment env = base;
    QStringList args;
    switch (kind) {
    case Kind::Phoc: {
        QFile ini(root + "/phoc.ini");
        if (!ini.open(QIODevice::WriteOnly) || ini.write(kPhocIni) < 0) {
            *why = "cannot write phoc.ini";
            return nullptr;
        }
        ini.close();
        // wlroots' headless backend with three outputs, no input devices and the software pixman
        // renderer, so no GPU or seat is needed.
        env.insert("WLR_BACKENDS", "headless");
        env.insert("WLR_HEADLESS_OUTPUTS", "3");
        env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        env.insert("WLR_RENDERER", "pixman");
        args = QStringList{"phoc", "-C", root + "/phoc.ini"};
        c->env_ = base;
        c->env_.insert("WAYLAND_DISPLAY", "wayland-0");  // phoc takes the first free name
        break;
    }
    case Kind::KWin: {
        // The packaged binary carries a file capability that sandboxes refuse
        // to exec; a plain copy runs.
        const QString kwin = QStandardPaths::findExecutable("kwin_wayland");
        if (kwin.isEmpty() || !QFile::copy(kwin, root + "/kwin_wayland")) {
            *why = "kwin_wayland is not installed";
            return nullptr;
        }
        args = QStringList{root + "/kwin_wayland", "--virtual", "--width", "1920", "--height", "1080",
                           "--output-count", "3", "--socket", "wayland-kw"};
        c->env_ = base;
        c->env_.insert("WAYLAND_DISPLAY", "wayland-kw");
        break;
    }
    case Kind::Mutter:
        // These sizes must stay in the order and sizes of kMutterMonitors, which ApplyMutterRow
        // uses to rebuild the layout.
        args = QStringList{"mutter", "--headless", "--no-x11", "--wayland-display", "wayland-mt",
                           "--virtual-monitor", "1920x1080", "--virtual-monitor", "1280x720",
                           "--virtual-monitor", "1024x768"};
        c->env_ = base;
        c->env_.insert("WAYLAND_DISPLAY", "wayland-mt");
        break;
    }
    if (!c->Launch(args, env, c->logPath(), &c->compositor_, why))
        return nullptr;
    if (!c->WaitReady(why))
        return nullptr;
    return c;
}

// Fails at once when the kind's tool is missing; otherwise it polls every 50 ms until
// kReadyTimeoutMs runs out.
bool WaylandCompositor::WaitReady(QString* why) {
    const QString tool = kind_ == Kind::Phoc ? "wlr-randr" : kind_ == Kind::KWin ? "kscreen-doctor" : "gdbus";
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        *why = tool + " is not installed";
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kReadyTimeoutMs) {
        int status = 0;
        // WNOHANG reaps a compositor that has already exited. Clearing compositor_ keeps Kill from
        // acting on a reaped pid, and the error quotes the last 600 bytes of the compositor's log.
        if (::waitpid(compositor_, &status, WNOHANG) == compositor_) {
            compositor_ = -1;
            QFile log(logPath());
            log.open(QIODevice::ReadOnly);
            *why = "the compositor ended at start: " + QString::fromUtf8(log.readAll().right(600));
            return false;
        }
        // Ready once both readers see every output: the compositor's own
        // tool (the one kvZelmo lists with; KWin announces outputs one by
        // one) and wayland-info.
        if (ToolListsEveryOutput() && Transforms().size() == 3)
            return true;
        QThread::msleep(50);
    }
    *why = "the compositor did not answer within 20 s";
    return false;
}

// For Phoc and Mutter, the tool's raw text is searched for each expected name. For KWin, the JSON
// becomes a space-joined list of the enabled, connected names, e.g. "Virtual-0 Virtual-2" when
// Virtual-1 is off, so the check fails on the missing one.
bool WaylandCompositor::ToolListsEveryOutput() const {
    QByteArray out;
    switch (kind_) {
    case Kind::Phoc:
        if (Run("wlr-randr", {}, &out) != 0)
            return false;
        break;
    case Kind::KWin: {
        if (Run("kscreen-doctor", {"-j"}, &out) != 0)
            return false;
        // Only outputs that are connected and enabled count, as for kvZelmo.
        QStringList listed;
        for (const QJsonValue& value : QJsonDocument::fromJson(out).object().value("outputs").toArray()) {
            const QJsonObject o = value.toObject();
            if (o.value("enabled").toBool() && o.value("connected").toBool())
                listed << o.value("name").toString();
        }
        out = listed.join(' ').toUtf8();
        break;
    }
    case Kind::Mutter:
        if (Run("gdbus", {"call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                          "/org/gnome/Mutter/DisplayConfig", "--method",
                          "org.gnome.Mutter.DisplayConfig.GetCurrentState"},
                &out) != 0)
            return false;
        break;
    }
    for (const QString& name : outputNames())
        if (!out.contains(name.toUtf8()))
            return false;
    return true;
}

// Clients run with env_, and kscreen-doctor is also told to use Qt's Wayland platform plugin so it
// talks to this compositor. A client still running after 15 s is killed and reaped, and a crash
// also yields -1. The output is stored whenever the client finishes in time.
int WaylandCompositor::Run(const QString& program, const QStringList& args, QByteArray* output) const {
    QProcess p;
    QProcessEnvironment env = env_;
    if (program == "kscreen-doctor")
        env.insert("QT_QPA_PLATFORM", "wayland");
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(-1);
        return -1;
    }
    if (output)
        *output = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

namespace {

// output name -> the reader's columns: transform, "WxH", "X,Y".
QMap<QString, QStringList> ReaderRows(const WaylandCompositor& c) {
    // Returns an empty map when wayland-info fails or the script does not end within 10 s;
    // wayland-info's output becomes the script's stdin. Lines without exactly four fields are
    // dropped, and a repeated name keeps its last row.
    QMap<QString, QStringList> result;
    QByteArray info;
    if (c.Run("wayland-info", {}, &info) != 0)
        return result;
    QProcess reader;
    reader.start("python3", {ScriptPath()});
    reader.write(info);
    reader.closeWriteChannel();
    if (!reader.waitForFinished(10000))
        return result;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ');
        if (parts.size() == 4)
            result.insert(parts[0], parts.mid(1));
    }
    return result;
}

// column counts from 1 over the fields after the name: for the row "Meta-1 normal 1280x720
// 1920,0", column 1 gives "normal" and column 2 gives "1280x720".
QMap<QString, QString> ReaderColumn(const WaylandCompositor& c, int column) {
    QMap<QString, QString> result;
    const QMap<QString, QStringList> rows = ReaderRows(c);
    for (auto it = rows.begin(); it != rows.end(); ++it)
        result.insert(it.key(), it.value().at(column - 1));
    return result;
}

}  // namespace

QMap<QString, QString> WaylandCompositor::Transforms() const { return ReaderColumn(*this, 1); }

QMap<QString, QString> WaylandCompositor::Sizes() const { return ReaderColumn(*this, 2); }

QMap<QString, QRect> WaylandCompositor::Geometries() const {
    QMap<QString, QRect> result;
    const QMap<QString, QStringList> rows = ReaderRows(*this);
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        const QStringList wh = it.value().at(1).split('x'), xy = it.value().at(2).split(',');
        if (wh.size() == 2 && xy.size() == 2)
            result.insert(it.key(), QRect(xy[0].toInt(), xy[1].toInt(), wh[0].toInt(), wh[1].toInt()));
    }
    return result;
}

// Fixed names that match what Start configures: phoc.ini's sections, KWin's --output-count 3 and
// mutter's three --virtual-monitor flags.
QStringList WaylandCompositor::outputNames() const {
    switch (kind_) {
    case Kind::Phoc: return {"HEADLESS-1", "HEADLESS-2", "HEADLESS-3"};
    case Kind::KWin: return {"Virtual-0", "Virtual-1", "Virtual-2"};
    case Kind::Mutter: return {"Meta-0", "Meta-1", "Meta-2"};
    }
    return {};
}

// Needs the serial of the current state, read from the start of GetCurrentState's gdbus text,
// "(uint32 N, ..."; without it the method returns false.
bool WaylandCompositor::ApplyMutterRow(const QStringList& enabled) {
    QByteArray state;
    const QStringList call = {"call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                              "/org/gnome/Mutter/DisplayConfig", "--method"};
    if (Run("gdbus", call + QStringList{"org.gnome.Mutter.DisplayConfig.GetCurrentState"}, &state) != 0)
        return false;
    const QRegularExpressionMatch serial = QRegularExpression("^\\(uint32 (\\d+)").match(QString::fromUtf8(state));
    if (!serial.hasMatch())
        return false;
    QStringList logical;
    int x = 0;
    // Lays the enabled monitors out left to right in kMutterMonitors order, whatever order
    // `enabled` has, and the first one placed is primary. With Meta-0 and Meta-2 enabled, Meta-0
    // sits at x 0 and Meta-2 at x 1920.
    for (const MutterMonitor& m : kMutterMonitors) {
        if (!enabled.contains(m.name))
            continue;
        logical << QString("(%1, 0, 1.0, uint32 0, %2, [('%3', '%4', @a{sv} {})])")
                       .arg(x)
                       .arg(logical.isEmpty() ? "true" : "false", m.name, m.mode);
        x += m.width;
    }
    return Run("gdbus", call + QStringList{"org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig",
                                           serial.captured(1), "1", "[" + logical.join(", ") + "]",
                                           "@a{sv} {}"}) == 0;
}

// Returns false on Phoc. On Mutter, the current set comes from the reader's Transforms and is
// changed without adding duplicates, and the whole layout is applied again, so a re-enabled Meta-1
// goes back between Meta-0 and Meta-2.
bool WaylandCompositor::SetOutputEnabled(const QString& name, bool enabled) {
    switch (kind_) {
    case Kind::Phoc:
        return false;
    case Kind::KWin:
        return Run("kscreen-doctor", {QString("output.%1.%2").arg(name, enabled ? "enable" : "disable")}) == 0;
    case Kind::Mutter: {
        QStringList on = Transforms().keys();
        if (enabled && !on.contains(name))
            on << name;
        if (!enabled)
            on.removeAll(name);
        return ApplyMutterRow(on);
    }
    }
    return false;
}

}  // namespace kvtest
