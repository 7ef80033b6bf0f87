#!/usr/bin/env bash
# Builds kvZelmo's Debian package in a build directory of its own:
#   bash scripts/package.sh           for this machine (amd64 on a PC, arm64 on an ARM64 board)
#   bash scripts/package.sh --arm64   for ARM64, cross-built on an x86-64 machine
# Release build with Debian's hardening flags, programs stripped. Prints the
# path of the .deb on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

cross=()
build=build-package
case "${1:-}" in
  --arm64)
    bash scripts/install-deps.sh --arm64
    cross=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake)
    build=build-package-arm64
    export DEB_HOST_ARCH=arm64 ;;
  "") bash scripts/install-deps.sh ;;
  *) echo "usage: $0 [--arm64]" >&2; exit 2 ;;
esac
build=${KVZELMO_PACKAGE_BUILD:-$build}

# The flags Debian builds its own packages with (stack protector, fortified
# functions, full RELRO, immediate binding).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS

rm -rf "$build"
cmake -S . -B "$build" "${cross[@]}" -DCMAKE_BUILD_TYPE=Release -DKVZELMO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
ls -1 "$PWD/$build"/kvzelmo_*.deb
