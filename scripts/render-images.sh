#!/usr/bin/env bash
# Renders the program's pictures into resources/image with the standalone
# generator in tools/imagegen. The rendered files are committed; the program's
# own build never runs this.
#   scripts/render-images.sh [--mock DIR]   (--mock also writes panel previews)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KVZELMO_IMAGEGEN_BUILD:-${TMPDIR:-/tmp}/kvzelmo-imagegen-build}"

cmake -S "$root/tools/imagegen" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null
QT_QPA_PLATFORM=offscreen "$build/kvzelmo-imagegen" "$root/resources/image" "$@"
echo "rendered $(ls "$root/resources/image" | wc -l) files into resources/image"
