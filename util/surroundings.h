// Facts about the desktop session and the system that decide whether
// kvZelmo can do its job: the session type and brltty, which takes CH340
// serial adapters for braille displays.
#pragma once

class ExecutableSearch;

// A Wayland session (XDG_SESSION_TYPE is "wayland" or WAYLAND_DISPLAY is
// set): xrandr turns nothing there, even through Xwayland.
bool IsWaylandSession();

// brltty is installed: on PATH or in an sbin directory. Through `search`
// (and its kept answers) when given.
bool IsBrlttyInstalled(ExecutableSearch* search = nullptr);

// A brltty process runs (looked up in /proc).
bool IsBrlttyRunning();
