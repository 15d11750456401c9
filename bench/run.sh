#!/usr/bin/env bash
# Runs the benchmark programs of a build made with -DKORA_BENCH=ON; each prints its figures
# beside its peers' with our ratio to each.   bench/run.sh [build-dir] [benchmark flags...]
set -euo pipefail
build="${1:-build/bench}"
shift || true
found=0
for program in "$build"/bench/*_bench; do
  [[ -x "$program" ]] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" "$@"
done
if [[ $found -eq 0 ]]; then
  echo "no benchmark programs in $build/bench: build with -DKORA_BENCH=ON first" >&2
  exit 1
fi
