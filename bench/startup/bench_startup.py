#!/usr/bin/python3
"""The real kvzelmo as a user starts it: start-up to the panel, resident
memory and idle wake-ups (bench/README.md).

Every run starts the built program through panel_watch on a fresh server,
with an environment made from nothing: PATH, LANG, HOME and the XDG
directories in a temporary directory (TMPDIR too, so that parallel runs do
not share the single-instance key), the display, and what the desktop
session itself would give (WAYLAND_DISPLAY, XDG_SESSION_TYPE, the session
bus where the compositor has one, XDG_CURRENT_DESKTOP where asked for).
Nothing else: no Qt variable.

  start-up  fork() -> the panel window is viewable on the X server
            (panel_watch: X events, the window with the child's
            _NET_WM_PID and the title "Falkrin..." mapped with its parents)
  memory    VmRSS 6 s after fork(); whether a GL driver is mapped
  wake-ups  context switches (voluntary + involuntary) of all the
            program's threads from 10 s to 40 s after start, per second;
            threads are sampled every 0.5 s, so one that ends in between
            still counts up to its last sample

The program runs with a /dev of its own unless --shared-dev is given (see
PRIVATE_DEV).

Usage (as root, for Xorg and the compositors):
  bench_startup.py --program build/app/kvzelmo --watch build-bench/bench/startup/panel_watch \
      [--runs N] [memory] [idle] [startup]
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# Qt's GUI library links glvnd's small dispatch libraries (libGL, libGLX,
# libGLdispatch) anyway; what costs memory is the driver behind them.
GL_DRIVER = re.compile(r"libGLX_mesa|libEGL_mesa|_dri\.so|libgallium|libglapi")
# The tests' own Xorg dummy config.
XORG_DUMMY_CONFIG_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "support",
                                      "xorg-dummy.conf")


# A /dev of the program's own (a private mount namespace; the pid stays the
# program's): on a machine shared with test runs, /dev/ttyUSB... links come and
# go all the time, and each wakes the program's watch on /dev as a plug would.
PRIVATE_DEV = """set -e
mount -t tmpfs -o mode=755 kvzelmo-dev /dev
mknod -m 666 /dev/null c 1 3
mknod -m 666 /dev/zero c 1 5
mknod -m 666 /dev/full c 1 7
mknod -m 666 /dev/random c 1 8
mknod -m 666 /dev/urandom c 1 9
mknod -m 666 /dev/tty c 5 0
mkdir -m 1777 /dev/shm
exec "$@"
"""


def wait_for(condition, seconds, step=0.02):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(step)
    return condition()


def stop(process, seconds=5):
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Home:
    """A user's home and XDG directories in a temporary directory."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kvzelmo-bench-")
        for d in ("home", "config", "data", "cache", "state", "run", "tmp"):
            os.makedirs(os.path.join(self.root, d), mode=0o700)

    def env(self, runtime_dir=None):
        r = self.root
        return {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "HOME": r + "/home",
            "XDG_CONFIG_HOME": r + "/config",
            "XDG_DATA_HOME": r + "/data",
            "XDG_CACHE_HOME": r + "/cache",
            "XDG_STATE_HOME": r + "/state",
            "XDG_RUNTIME_DIR": runtime_dir or r + "/run",
            "TMPDIR": r + "/tmp",
        }

    def leftovers(self, known):
        """Processes still running with this home in their environment."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            if int(pid) in known or int(pid) == os.getpid():
                continue
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if (self.root + "/home").encode() not in f.read():
                        continue
                with open("/proc/%s/comm" % pid) as f:
                    found.append((int(pid), f.read().strip()))
            except OSError:
                pass
        return found

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def start_x_server(kind, home):
    """Xvfb or Xorg with the dummy driver; returns (process, display)."""
    read_fd, write_fd = os.pipe()
    if kind == "xvfb":
        command = ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"]
    else:
        command = ["Xorg", "-config", XORG_DUMMY_CONFIG_FILE, "-noreset", "-nolisten", "tcp",
                   "-logfile", os.path.join(home.root, "xorg.log"), "-displayfd", str(write_fd)]
    server = subprocess.Popen(command, pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, env={"PATH": "/usr/bin:/bin"})
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        stop(server)
        raise RuntimeError(kind + " did not start")
    return server, ":" + number


def start_tray(display):
    tray = subprocess.Popen(["trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "200",
                             "--heighttype", "pixel", "--height", "30"],
                            env={"PATH": "/usr/bin:/bin", "DISPLAY": display},
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def shown():
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "trayer"],
                             env={"PATH": "/usr/bin:/bin", "DISPLAY": display}, capture_output=True)
        return bool(out.stdout.strip())

    if not wait_for(shown, 10, 0.05):
        stop(tray)
        raise RuntimeError("trayer did not show")
    return tray


class Program:
    """kvzelmo started through panel_watch."""

    def __init__(self, args, env, timeout_s=20):
        command = [args.program]
        if args.private_dev:
            command = ["unshare", "--mount", "--propagation", "private", "sh", "-c", PRIVATE_DEV, "sh"] + command
        self.watch = subprocess.Popen([args.watch, "Falkrin", str(timeout_s)] + command, env=env,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.started = time.monotonic()
        first = self.watch.stdout.readline().split()
        self.pid = int(first[1]) if len(first) == 2 and first[0] == "pid" else -1
        second = self.watch.stdout.readline().split()
        self.panel_ms = float(second[1]) if len(second) == 2 and second[1] != "none" else None

    def alive(self):
        return self.watch.poll() is None

    def status(self, field):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return line.split()[1]
        return None

    def gl_mapped(self):
        with open("/proc/%d/maps" % self.pid) as f:
            return sorted({os.path.basename(l.split()[-1]) for l in f if GL_DRIVER.search(l)})

    def switches(self):
        """Per thread: voluntary + involuntary context switches so far."""
        counts = {}
        for tid in os.listdir("/proc/%d/task" % self.pid):
            try:
                with open("/proc/%d/task/%s/status" % (self.pid, tid)) as f:
                    text = f.read()
                name = re.search(r"^Name:\s*(.*)$", text, re.M).group(1)
                n = sum(int(v) for v in re.findall(r"^(?:non)?voluntary_ctxt_switches:\s*(\d+)", text, re.M))
                counts[tid] = (name, n)
            except (OSError, AttributeError):
                pass
        return counts

    def idle_wakeups(self, begin_s, seconds):
        """Context switches per second between begin_s and begin_s + seconds after start, per thread."""
        time.sleep(max(0, self.started + begin_s - time.monotonic()))
        first = self.switches()
        last = dict(first)
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            time.sleep(min(0.5, max(0, end - time.monotonic())))
            last.update(self.switches())
        per_thread = {}
        for tid, (name, n) in last.items():
            base = first.get(tid, (name, 0))[1]
            per_thread["%s/%s" % (name, tid)] = (n - base) / seconds
        return sum(per_thread.values()), per_thread

    def end(self):
        stop(self.watch)
        err = self.watch.stderr.read()
        return err


def describe(values):
    values = [v for v in values if v is not None]
    if not values:
        return "no panel"
    if len(values) == 1:
        return "%.0f ms" % values[0]
    return "median %.0f ms (min %.0f, max %.0f, n=%d)" % (statistics.median(values), min(values), max(values),
                                                            len(values))


def measure_x11(args, server_kind, tray, idle):
    home = Home()
    server, display = start_x_server(server_kind, home)
    tray_process = None
    try:
        if tray:
            tray_process = start_tray(display)
        env = home.env()
        env["DISPLAY"] = display
        program = Program(args, env)
        result = {"panel_ms": program.panel_ms}
        time.sleep(max(0, program.started + 6 - time.monotonic()))
        if program.alive():
            result["rss_mb"] = int(program.status("VmRSS")) / 1024
            result["gl"] = program.gl_mapped()
            if idle:
                result["wakeups"], result["threads"] = program.idle_wakeups(10, args.idle_seconds)
        result["stderr"] = program.end()
        result["leftovers"] = home.leftovers({server.pid} | ({tray_process.pid} if tray_process else set()))
        return result
    finally:
        stop(tray_process)
        stop(server)
        home.remove()


def run_memory(args):
    print("## Resident memory 6 s after start (no tray)")
    for kind in ("xvfb", "xorg"):
        rows = [measure_x11(args, kind, False, False) for _ in range(args.runs)]
        rss = [r["rss_mb"] for r in rows if "rss_mb" in r]
        gl = sorted({lib for r in rows for lib in r.get("gl", [])})
        print("%-5s VmRSS %s MB; GL driver mapped: %s" % (kind, ", ".join("%.1f" % v for v in rss),
                                                            ", ".join(gl) or "none"))
    sys.stdout.flush()


def run_idle(args):
    print("## Idle wake-ups, %d s from 10 s after start, no sensor (Xvfb)" % args.idle_seconds)
    for tray in (True, False):
        for _ in range(args.runs):
            r = measure_x11(args, "xvfb", tray, True)
            busiest = sorted(r.get("threads", {}).items(), key=lambda kv: -kv[1])
            print("%-10s %.2f wake-ups/s; by thread: %s; VmRSS %.1f MB" % (
                "tray" if tray else "no tray", r.get("wakeups", float("nan")),
                ", ".join("%s %.2f" % (k, v) for k, v in busiest if v > 0), r.get("rss_mb", 0)))
            if r["leftovers"]:
                print("           left behind: %s" % r["leftovers"])
            sys.stdout.flush()


class Compositor:
    """A headless Wayland compositor with Xwayland, started as in a session."""

    def __init__(self, kind, home):
        self.kind = kind
        self.home = home
        self.processes = []
        run = home.root + "/run"
        base = {"PATH": "/usr/bin:/bin", "HOME": home.root + "/home", "XDG_RUNTIME_DIR": run}
        self.bus = None
        if kind in ("kwin", "mutter"):
            self.bus = "unix:path=%s/bus" % run
            base["DBUS_SESSION_BUS_ADDRESS"] = self.bus
            self.processes.append(subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--address=" + self.bus], env=base,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            wait_for(lambda: os.path.exists(run + "/bus"), 5)
        # A session child that writes down what the compositor gives its clients.
        env_file = home.root + "/session.env"
        starter = home.root + "/session-child.sh"
        with open(starter, "w") as f:
            f.write("#!/bin/sh\nenv > %s.part && mv %s.part %s\n# Ends with the compositor.\nwhile kill -0 $PPID 2>/dev/null; do sleep 1; done\n" % (env_file, env_file, env_file))
        os.chmod(starter, 0o755)
        log = open(home.root + "/compositor.log", "w")
        if kind == "phoc":
            ini = home.root + "/phoc.ini"
            with open(ini, "w") as f:
                f.write("[core]\nxwayland=true\n\n[output:HEADLESS-1]\nmode=1920x1080\nx=0\ny=0\n\n"
                        "[output:HEADLESS-2]\nmode=1280x720\nx=1920\ny=0\n")
            env = dict(base, WLR_BACKENDS="headless", WLR_HEADLESS_OUTPUTS="2", WLR_LIBINPUT_NO_DEVICES="1",
                       WLR_RENDERER="pixman")
            command = ["phoc", "-C", ini, "-E", starter]
        elif kind == "kwin":
            # The packaged binary carries a file capability some sandboxes refuse.
            kwin = home.root + "/kwin_wayland"
            shutil.copy("/usr/bin/kwin_wayland", kwin)
            env = base
            command = [kwin, "--virtual", "--xwayland", "--width", "1920", "--height", "1080", "--output-count", "2",
                       "--socket", "wayland-bench", starter]
        else:
            env = base
            command = ["mutter", "--headless", "--wayland", "--wayland-display", "wayland-bench",
                       "--virtual-monitor", "1920x1080", "--virtual-monitor", "1280x720", "--", starter]
        self.processes.append(subprocess.Popen(command, env=env, stdout=log, stderr=log, start_new_session=True))
        if not wait_for(lambda: os.path.exists(env_file), 30, 0.05):
            self.close()
            raise RuntimeError(kind + " did not start its session child")
        given = dict(line.split("=", 1) for line in open(env_file).read().splitlines() if "=" in line)
        self.session = {k: given[k] for k in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY") if k in given}
        if self.bus:
            self.session["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        self.session["XDG_SESSION_TYPE"] = "wayland"

    def pids(self):
        return {p.pid for p in self.processes}

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except OSError:
                    p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


DESKTOPS = {"phoc": "Phosh:GNOME", "kwin": "KDE", "mutter": "GNOME"}


def measure_startup_wayland(args, kind, with_desktop):
    home = Home()
    compositor = Compositor(kind, home)
    try:
        times, notes = [], set()
        for _ in range(args.runs):
            # A fresh home each run: no settings file, no single-instance key left over.
            run_home = Home()
            env = run_home.env(home.root + "/run")
            env.update(compositor.session)
            if with_desktop:
                env["XDG_CURRENT_DESKTOP"] = DESKTOPS[kind]
            program = Program(args, env)
            times.append(program.panel_ms)
            time.sleep(1)
            err = program.end()
            for line in err.splitlines():
                if "monitors turned through" in line or "cannot be turned" in line:
                    notes.add(line.strip())
            left = run_home.leftovers(compositor.pids())
            if left:
                notes.add("left behind: %s" % ", ".join(c for _, c in left))
                for pid, _ in left:
                    try:
                        os.kill(pid, signal.SIGTERM)
                    except OSError:
                        pass
            run_home.remove()
        return times, notes
    finally:
        compositor.close()
        home.remove()


def run_startup(args):
    print("## Start-up to the panel (fork -> panel viewable on the X server)")
    times = []
    for _ in range(args.runs):
        times.append(measure_x11(args, "xvfb", False, False)["panel_ms"])
    print("%-28s %s" % ("X11 (Xvfb)", describe(times)))
    sys.stdout.flush()
    for kind in args.compositors:
        for with_desktop in (True, False):
            label = "%s, %s" % (kind, "XDG_CURRENT_DESKTOP=" + DESKTOPS[kind] if with_desktop else "no XDG_CURRENT_DESKTOP")
            try:
                times, notes = measure_startup_wayland(args, kind, with_desktop)
            except RuntimeError as e:
                print("%-28s not measured: %s" % (label, e))
                continue
            print("%-40s %s" % (label, describe(times)))
            for note in sorted(notes):
                print("    " + note)
            sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--watch", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle-seconds", type=int, default=30)
    parser.add_argument("--compositors", default="phoc,kwin,mutter")
    parser.add_argument("--shared-dev", dest="private_dev", action="store_false",
                        help="run the program with the machine's /dev (default: a private one)")
    parser.add_argument("what", nargs="*", default=["memory", "idle", "startup"])
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.watch = os.path.abspath(args.watch)
    args.compositors = [c for c in args.compositors.split(",") if c]
    for what in args.what:
        {"memory": run_memory, "idle": run_idle, "startup": run_startup}[what](args)


if __name__ == "__main__":
    main()
