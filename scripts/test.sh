#!/usr/bin/env bash
# Installs what is missing, builds kvZelmo and runs every test:
#   1. the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer,
#   2. the unit (serial included) and end-to-end suites under ThreadSanitizer,
#   3. the whole program and every suite cross-built for ARM64, under qemu
#      (scripts/test-arm64.sh, which lists what emulation cannot run and why),
#   4. both Debian packages, amd64 and arm64, built and judged by dpkg-deb
#      and lintian (scripts/check-packages.sh),
#   5. a bounded libFuzzer run of the packet parser,
#   6. the whole suite in a normal build (its ctest summary closes the output).
# Every X server and tray host the tests need is started by the tests themselves.
# KVZELMO_QUICK=1 runs only step 6.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test

jobs=$(nproc)
export QT_QPA_PLATFORM=xcb
# No session bus or OpenGL in the tests' private X servers: keeps libdbus and
# the GL plugin out of the leak and race reports. No system bus either: a
# machine's own logind must not switch the programs under test (the session
# tests bring their own).
export DBUS_SESSION_BUS_ADDRESS=disabled: DBUS_SYSTEM_BUS_ADDRESS=disabled: QT_XCB_GL_INTEGRATION=none
unset DISPLAY WAYLAND_DISPLAY || true

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DKVZELMO_BUILD_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

if [ "${KVZELMO_QUICK:-0}" != "1" ]; then
  echo "== ASan + UBSan build ($(date +%T))"
  configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DKVZELMO_SANITIZE=address
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
     LSAN_OPTIONS=suppressions=$PWD/../tests/lsan.supp:print_suppressions=0 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     ctest --output-on-failure -j2 --timeout 600)

  echo "== ThreadSanitizer build (every suite not labelled x11: unit, serial, end-to-end, soak) ($(date +%T))"
  configure_and_build build-tsan -DCMAKE_BUILD_TYPE=Debug -DKVZELMO_SANITIZE=thread
  (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/../tests/tsan.supp" \
     ctest --output-on-failure -j2 --timeout 600 -LE x11)

  echo "== ARM64 cross build, every suite under qemu ($(date +%T))"
  bash scripts/test-arm64.sh

  echo "== Debian packages, amd64 and arm64 ($(date +%T))"
  bash scripts/check-packages.sh

  echo "== Fuzzing the packet parser ($(date +%T))"
  bash scripts/run-fuzz.sh "${KVZELMO_FUZZ_SECONDS:-60}"
fi

echo "== Normal build ($(date +%T))"
configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd build && ctest --output-on-failure -j2 --timeout 600
