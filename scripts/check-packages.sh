#!/usr/bin/env bash
# Builds both Debian packages, amd64 natively and arm64 cross-built
# (scripts/package.sh), and judges them: architecture, Depends worked out
# from that architecture's libraries, programs built for it and stripped,
# manual pages that man renders, and lintian as Debian would run it.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "== package check FAILED: $*" >&2; exit 1; }

# lintian findings left on purpose, each explained in README.md ("Install"):
suppressed=(
)

check() {  # deb, Debian architecture, what file(1) calls the machine
  local deb=$1 arch=$2 machine=$3 tmp field depends desc
  echo "-- $(basename "$deb")"
  for field in Architecture Depends Recommends; do
    echo "   $field: $(dpkg-deb -f "$deb" "$field")"
  done
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$deb is not labelled $arch"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libqt5core5a libqt5gui5 libqt5widgets5 libqt5dbus5 libqt5x11extras5 \
             libx11-6 libxrandr2 libxi6 libxcb-randr0 libudev1; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] || fail "$deb: Depends lacks $lib"
  done

  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' RETURN
  dpkg-deb -x "$deb" "$tmp"
  for prog in kvzelmo zelmo-probe zelmo-sim; do
    desc=$(file -b "$tmp/usr/bin/$prog")
    [[ $desc == *"$machine"* ]] || fail "$prog in $deb is not built for $machine: $desc"
    [[ $desc == *", stripped"* ]] || fail "$prog in $deb carries debug symbols: $desc"
    # What `man PROG` shows once the package is installed.
    MANPATH="$tmp/usr/share/man" MANWIDTH=80 man -P cat "$prog" 2>&1 | grep -q "^SYNOPSIS" \
      || fail "man $prog shows no manual page from $deb"
  done
  # Programs that talk to kvZelmo find its session-bus interface here.
  [ -s "$tmp/usr/share/dbus-1/interfaces/com.falkrin.kvzelmo.Sensors.xml" ] \
    || fail "$deb lacks the session-bus interface description"

  local suppress=()
  [ ${#suppressed[@]} -gt 0 ] && suppress=(--suppress-tags "$(IFS=,; echo "${suppressed[*]}")")
  # (lintian's notice about running as root is no finding)
  lintian --fail-on error,warning "${suppress[@]}" "$deb" 2> >(grep -v 'root privileges' >&2) \
    || fail "lintian on $deb (see above)"
  echo "   lintian: no errors, no warnings"
}

native_arch=$(dpkg --print-architecture)
case "$native_arch" in
  amd64) native_machine=x86-64 ;;
  arm64) native_machine="ARM aarch64" ;;
  *) fail "no check written for $native_arch" ;;
esac
build() {  # package.sh arguments; prints the .deb's path, the build's output only on failure
  local log
  log=$(mktemp)
  bash scripts/package.sh "$@" >"$log" 2>&1 || { cat "$log" >&2; rm -f "$log"; fail "scripts/package.sh $*"; }
  tail -1 "$log"
  rm -f "$log"
}

echo "-- building the $native_arch package ($(date +%T))"
native=$(build)
check "$native" "$native_arch" "$native_machine"
if [ "$native_arch" = amd64 ]; then
  echo "-- building the arm64 package, cross-built ($(date +%T))"
  arm64=$(build --arm64)
  check "$arm64" arm64 "ARM aarch64"
fi
echo "-- packages pass ($(date +%T))"
