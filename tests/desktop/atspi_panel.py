#!/usr/bin/python3
"""The panel as a screen reader meets it, through AT-SPI (pyatspi).

  atspi_panel.py SENSOR_ID TARGET_MONITOR TARGET_POSITION PROGRAM_PID

Checks that every push button has a name and that the sensor and monitor
icons are there with theirs; then, with keys only (xdotool), brings the focus
to the sensor icon with Tab, opens its menu with Shift+F10 and pairs it with
TARGET_MONITOR, the TARGET_POSITION-th (from 0) under "Pair with monitor". Prints what it found; exit status 0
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
    subprocess.run(["xdotool", "key", *keys], check=True)
    time.sleep(0.2)


def focused(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def main():
    sensor_id, target, position, pid = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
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
    # "Zelmo传感器 ID，direction，显示器 NAME" and "显示器 NAME，传感器 ID" (or their English).
    sensors = [n for n in nodes if (n.name or "").startswith(("Zelmo传感器 " + sensor_id, "Zelmo sensor " + sensor_id))
               and n.getState().contains(pyatspi.STATE_FOCUSABLE)]
    monitors = [n for n in nodes if (n.name or "").startswith(("显示器 " + target, "Monitor " + target))
                and n.getState().contains(pyatspi.STATE_FOCUSABLE)]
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

    # Qt keeps popup menus out of the application's accessible children (a
    # screen reader meets them through focus events), so the menu is seen
    # as the window it is.
    def windows():
        return subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", pid],
                              capture_output=True, text=True).stdout.split()
    before = len(windows())
    key("shift+F10")
    if not wait_for(lambda: len(windows()) > before, 5):
        fault("Shift+F10 opened no menu")
        return 1
    # "配对到显示器" (pair with monitor) is the menu's last entry: Up from
    # nothing selects it, Right opens the monitors in the panel's order.
    key("Up")
    key("Right")
    for _ in range(position):
        key("Down")
    key("Return")

    if not wait_for(lambda: target in (sensor.name or ""), 5):
        fault("the sensor icon does not name %s after the pairing: %r" % (target, sensor.name))
    print("sensor icon after: %r" % sensor.name, flush=True)
    return 1 if FAULTS else 0


if __name__ == "__main__":
    sys.exit(main())
