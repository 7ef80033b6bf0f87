#!/usr/bin/python3
"""The panel as a screen reader meets it, through AT-SPI (pyatspi).

  atspi_panel.py SENSOR_ID TARGET_MONITOR

Checks that every push button has a name and that the sensor and monitor
icons are there with theirs; then, with keys only (xdotool), brings the focus
to the sensor icon with Tab, opens its menu with Shift+F10 and pairs it with
TARGET_MONITOR under "Pair with monitor". Prints what it found; exit status 0
when everything held.
"""
import subprocess
import sys
import time

import pyatspi

FAULTS = []


def fault(text):
    FAULTS.append(text)
    print("FAULT:", text, flush=True)


def wait_for(what, timeout=10.0):
    end = time.monotonic() + timeout
    while True:
        found = what()
        if found or time.monotonic() > end:
            return found
        time.sleep(0.1)


def walk(node, depth=0):
    if node is None or depth > 30:
        return
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and "zelmo" in (app.name or "").lower():
            return app
    return None


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)
    time.sleep(0.2)


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def main():
    sensor_id, target = sys.argv[1], sys.argv[2]
    app = wait_for(application, 20)
    if app is None:
        print("FAULT: kvZelmo is not on the accessibility bus")
        return 1

    nodes = list(walk(app))
    for node in nodes:
        role = node.getRoleName()
        if role.startswith("push button"):
            print("%s: %r" % (role, node.name), flush=True)
            if not node.name:
                fault("a %s has no name" % role)
    sensors = [n for n in nodes if sensor_id in (n.name or "")
               and n.getState().contains(pyatspi.STATE_FOCUSABLE)]
    monitors = [n for n in nodes if target in (n.name or "") and sensor_id not in (n.name or "")]
    if not sensors:
        fault("no sensor icon named with %s" % sensor_id)
        return 1
    if not monitors:
        fault("no monitor icon named with %s" % target)
    sensor = sensors[0]
    print("sensor icon: %r" % sensor.name, flush=True)

    panel = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Falkrin"],
                           capture_output=True, text=True).stdout.split()
    if not panel:
        fault("the panel is not on screen")
        return 1
    subprocess.run(["xdotool", "windowfocus", "--sync", panel[0]], check=False)
    for _ in range(20):
        if focused(sensor):
            break
        key("Tab")
    if not focused(sensor):
        fault("Tab never reached the sensor icon")
        return 1

    key("shift+F10")
    def pair_item():
        for node in walk(application()):
            if node.getRoleName() == "menu item" and node.name in ("配对到显示器", "Pair with monitor") \
                    and node.getState().contains(pyatspi.STATE_SHOWING):
                return node
        return None
    if not wait_for(pair_item, 5):
        fault("Shift+F10 opened no menu with the pairing entry")
        return 1
    # The pairing entry is the menu's last: Up from nothing selects it,
    # Right opens the monitors, in the panel's order.
    key("Up")
    key("Right")
    monitor_names = [n.name for n in walk(application())
                     if n.getRoleName() in ("menu item", "check menu item")
                     and n.getState().contains(pyatspi.STATE_SHOWING)]
    print("menu items: %r" % monitor_names, flush=True)
    downs = 0
    submenu = [n for n in monitor_names if n.startswith("DUMMY") or n == "screen"]
    if target in submenu:
        downs = submenu.index(target)
    for _ in range(downs):
        key("Down")
    key("Return")

    if not wait_for(lambda: target in (sensor.name or ""), 5):
        fault("the sensor icon does not name %s after the pairing: %r" % (target, sensor.name))
    print("sensor icon after: %r" % sensor.name, flush=True)
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
