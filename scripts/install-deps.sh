#!/usr/bin/env bash
# Installs the Debian packages kvZelmo needs to build, run and test.
# Quick when everything is already there: apt-get runs only for missing packages.
set -euo pipefail

BUILD_PKGS="cmake g++ make pkg-config qtbase5-dev libqt5serialport5-dev \
  libxrandr-dev libx11-dev libxi-dev libqt5x11extras5-dev libxcb-randr0-dev x11-xserver-utils fonts-wqy-microhei"
TEST_PKGS="libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xserver-xorg-core \
  xserver-xorg-video-dummy xserver-xephyr x11-utils xinput xdotool trayer imagemagick clang \
  libclang-rt-14-dev g++-aarch64-linux-gnu qemu-user \
  phoc wlr-randr kwin-wayland libkf5screen-bin qtwayland5 mutter wayland-utils dbus-daemon libglib2.0-bin python3"

want="$BUILD_PKGS"
[ "${1:-}" = "--test" ] && want="$BUILD_PKGS $TEST_PKGS"

missing=()
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
