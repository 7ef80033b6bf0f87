#!/usr/bin/env bash
# Cross-builds the whole program and every test suite for ARM64 and runs the
# whole ctest tree under qemu user emulation (unit, x11, e2e, bad input,
# soak), with the native X servers, tray host and tools from PATH. Needs the
# packages of `scripts/install-deps.sh --test` (the arm64 libraries among them).
#
# Every test goes through build-arm64/qemu/run-arm64, which preloads the
# shim that keeps Qt's QProcess working under qemu (tests/qemu). As a second
# guard the tests run in a PID namespace of their own where that is allowed,
# so that no stray signal can reach processes outside this run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KVZELMO_ARM64_BUILD:-build-arm64}

# What emulation cannot do. Each entry is a ctest name pattern, with the reason.
excluded=(
  # qemu-user's termios translation has no B2000000: the 2,000,000 baud row
  # of the rate table reads back 0. The other rows run.
  'SerialLineTest\.SpeedComesFromTheTableAndUnknownRatesChangeNothing'
)
# The soak test runs in full but leaves out one figure: qemu itself grows
# ~280 kB for every guest thread created and joined, so resident memory
# climbs with each plug cycle. Open files and threads are still compared.
export KVZELMO_SOAK_NO_MEMORY_CHECK="under qemu, whose own memory grows with every guest thread"

fail() { echo "== ARM64 stage FAILED: $*" >&2; exit 1; }

echo "-- ARM64: configure and cross-build ($(date +%T))"
cmake -S . -B "$build" --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DKVZELMO_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || fail "configure"
cmake --build "$build" -j"$(nproc)" || fail "build"
file -b "$build/app/kvzelmo" | grep -q 'ARM aarch64' || fail "$build/app/kvzelmo is not an ARM64 program"

export QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled: DBUS_SYSTEM_BUS_ADDRESS=disabled: QT_XCB_GL_INTEGRATION=none
unset DISPLAY WAYLAND_DISPLAY || true

exclude_regex=$(IFS='|'; echo "${excluded[*]}")
# A shell is the namespace's first process, so that ctest itself still ends
# on Ctrl-C; when the shell ends, whatever the tests left behind ends too.
isolate=()
if unshare --pid --fork --mount-proc true 2>/dev/null; then
  isolate=(unshare --pid --fork --mount-proc --kill-child sh -c '"$@"' sh)
fi
echo "-- ARM64: every suite under qemu ($(date +%T)); left out: ${excluded[*]}"
(cd "$build" && "${isolate[@]}" ctest --output-on-failure -j2 --timeout 900 -E "$exclude_regex") \
  || fail "tests under qemu (see above)"
echo "-- ARM64: every suite passed under qemu ($(date +%T))"
