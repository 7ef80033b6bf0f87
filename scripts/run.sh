#!/usr/bin/env bash
# Installs what is missing, builds kvZelmo and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVZELMO_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target kvzelmo zelmo-sim zelmo-probe
if [ -z "${DISPLAY:-}" ]; then
  echo "kvzelmo needs an X11 display (DISPLAY is not set). Built: build/app/kvzelmo" >&2
  exit 1
fi
exec build/app/kvzelmo
