#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, two at a time.
#   run.sh BUILD SECONDS [NAME...]
# Each target starts from its seeds and saved crash inputs and keeps what it finds in
# BUILD/fuzz-corpus/NAME; an input that fails is written to BUILD/fuzz-crashes/NAME/ (save it
# as tests/fuzz/regressions/NAME/ once its reader is mended). The summary gives executions,
# time and the outcome of each target; the exit status is 1 when any target failed.
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
shift 2
list="$build/fuzz-targets.txt"
[[ -f $list ]] || { echo "no $list: build the kora_fuzzers target first" >&2; exit 2; }
export KORA_BUILD_ROOT="$build/root"
# libFuzzer comes first in the programs, the shared sanitizer run time after it.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local name=$1 program=$2
  shift 2
  local corpus="$build/fuzz-corpus/$name" seeds="$build/fuzz-seeds/$name" crashes="$build/fuzz-crashes/$name"
  mkdir -p "$corpus" "$seeds" "$crashes"
  local folders=()
  for f in "$@"; do
    if [[ -d $f ]]; then folders+=("$f")
    elif [[ -f $f ]]; then cp "$f" "$seeds/"
    fi
  done
  # Inputs as large as the largest seed (the parameter file is larger than libFuzzer's default).
  local longest
  longest=$(find "$seeds" "${folders[@]}" -type f -printf '%s\n' 2>/dev/null | sort -n | tail -1)
  local limit=()
  [[ -n $longest && $longest -gt 1048576 ]] && limit=(-max_len="$longest")
  (cd "$crashes" && "$program" -max_total_time="$seconds" -timeout=300 -rss_limit_mb=4096 -print_final_stats=1 \
    "${limit[@]}" -artifact_prefix="$crashes/" "$corpus" "$seeds" "${folders[@]}") >"$build/fuzz-$name.log" 2>&1
  local status=$?
  local runs time
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$name.log" | tail -1)
  time=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/fuzz-$name.log" | tail -1)
  echo "$status" >"$build/fuzz-$name.status"
  if [[ $status -eq 0 ]]; then
    echo "$name: clean, ${runs:-?} executions in $seconds s (${time:-?} a second)"
  else
    echo "$name: FAILED (status $status), see $build/fuzz-$name.log and $crashes"
  fi
  return $status
}
names=()
while IFS='|' read -r name program folders; do
  [[ -z $name ]] && continue
  if [[ $name == seeds ]]; then
    "$program" "$folders" >/dev/null || { echo "the seeds could not be made" >&2; exit 1; }
    continue
  fi
  if [[ $# -gt 0 ]] && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  IFS='|' read -r -a dirs <<<"$folders"
  rm -f "$build/fuzz-$name.status"
  names+=("$name")
  run_one "$name" "$program" "${dirs[@]}" &
  while [[ $(jobs -rp | wc -l) -ge 2 ]]; do wait -n; done
done <"$list"
wait
failed=0
for name in "${names[@]}"; do
  [[ $(cat "$build/fuzz-$name.status" 2>/dev/null) == 0 ]] || failed=1
done
exit $failed
