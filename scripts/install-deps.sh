#!/usr/bin/env bash
# Installs the Debian packages kvZelmo needs.
#   install-deps.sh          to build and run it
#   install-deps.sh --arm64  also to cross-build it for ARM64 (scripts/package.sh --arm64)
#   install-deps.sh --test   also to run every test, the ARM64 stage and the package checks
# Quick when everything is already there: apt-get runs only for missing packages.
set -euo pipefail

# Development packages of every library (and CMake package) the program links.
# The ARM64 cross build needs each of them for arm64 as well, so this is the
# one list to extend when the program links something new; they are all
# "Multi-Arch: same" and install beside the native ones. Build tools (moc,
# rcc, lrelease...) stay native and belong in BUILD_PKGS.
LINK_PKGS="qtbase5-dev libqt5serialport5-dev libxrandr-dev libx11-dev libxi-dev libudev-dev \
  libqt5x11extras5-dev libxcb-randr0-dev qttools5-dev"
# dpkg-dev: dpkg-shlibdeps and dpkg-buildflags for the Debian package.
# qttools5-dev-tools: lupdate and lrelease for the translations; qttranslations5-l10n:
# Qt's own texts in the program's language.
BUILD_PKGS="cmake g++ make pkg-config dpkg-dev $LINK_PKGS qttools5-dev-tools x11-xserver-utils \
  fonts-wqy-microhei qttranslations5-l10n"
# Cross compiler, qemu to run the ARM64 tests, and the arm64 libraries.
ARM64_PKGS="g++-aarch64-linux-gnu qemu-user file $(for p in $LINK_PKGS; do printf '%s:arm64 ' "$p"; done)"
# Judging the Debian packages (scripts/check-packages.sh).
PACKAGE_PKGS="lintian man-db"
TEST_PKGS="libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xserver-xorg-core \
  xserver-xorg-video-dummy xserver-xephyr x11-utils xinput xdotool trayer imagemagick clang \
  libclang-rt-14-dev edid-decode \
  phoc wlr-randr kwin-wayland libkf5screen-bin qtwayland5 mutter wayland-utils dbus-daemon libglib2.0-bin python3 python3-dbusmock \
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0"

want="$BUILD_PKGS"
case "${1:-}" in
  --test) want="$BUILD_PKGS $TEST_PKGS $ARM64_PKGS $PACKAGE_PKGS" ;;
  --arm64) want="$BUILD_PKGS $ARM64_PKGS" ;;
  "") ;;
  *) echo "usage: $0 [--test | --arm64]" >&2; exit 2 ;;
esac

missing=()
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if [[ " ${missing[*]}" == *":arm64"* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $SUDO dpkg --add-architecture arm64
fi
# Another apt run (unattended upgrades, a parallel job) holds the lock for a while.
apt=(apt-get -o DPkg::Lock::Timeout=600)
$SUDO "${apt[@]}" update -qq
$SUDO "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
