#!/usr/bin/env bash
# Cross-builds the protocol and serial layers with their tests for ARM64 and
# runs them under qemu user emulation (char is unsigned there).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DKVZELMO_BUILD_GUI=OFF -DKVZELMO_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-arm64 -j"$(nproc)"
# qemu-user's termios translation does not know B2000000, so the rate
# table test can only pass on real hardware.
cd build-arm64 && ctest --output-on-failure -j2 --timeout 600 -LE slow \
  -E 'SerialLineTest.SpeedComesFromTheTableAndUnknownRatesChangeNothing'
