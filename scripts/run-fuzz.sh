#!/usr/bin/env bash
# Builds the parser's libFuzzer target with clang and runs it for a bounded
# time, or for a fixed number of executions.
# Usage: scripts/run-fuzz.sh [SECONDS]        (default 60)
#        scripts/run-fuzz.sh --runs N         (e.g. 10000000 for the long soak)
# Exits non-zero when the fuzzer finds a crash; the input is left in build-fuzz/.
set -euo pipefail

limit="-max_total_time=${1:-60}"
if [ "${1:-}" = "--runs" ]; then
  limit="-runs=${2:?--runs needs a count}"
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DKVZELMO_FUZZ=ON -DKVZELMO_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_parser

# Seeds: a first byte for the cut pattern, then real packets (an orientation
# report, an older sensor's direction, a device-information reply).
corpus="$build/fuzz-corpus"
mkdir -p "$corpus"
printf '\x00\x16\x02\x00\x03\x06\x00\x00\x00\x00\x03\x00\x03\x00' >"$corpus/orientation"
printf '\x07\x16\x01\x00\x03\x04\x00\x00\x04\x00\x00\x00' >"$corpus/direction"
printf '\x03\x16\x02\x00\x01\x0c\x96\x4b\x11\x56\x09\x5e\x86\xd9\x27\x73\x25\x7e\x78\x29' >"$corpus/device-info"

cd "$build"
./tests/protocol/fuzz_parser "$limit" -print_final_stats=1 "$corpus"
