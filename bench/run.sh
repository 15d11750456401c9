#!/usr/bin/env bash
# Runs the benchmarks of a build made with -DKORA_BENCH=ON and prints our figures beside the
# peers', with our ratio to each.   bench/run.sh [build-dir] [benchmark flags...]
set -euo pipefail
build="${1:-build/bench}"
shift || true
exec "$build/bench/zoom_bench" "$@"
