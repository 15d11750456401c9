#!/usr/bin/env bash
# What the multiple-document road hands a host, case by case on the shipped glasses: every
# image as PNM, the host's log of the session (image sizes, pending counts, the alerts shown)
# and, for a wizard run with the user interface, every window the run drew. Run it on two
# builds and compare the folders (diff -r) to hold a change of the road to the same bytes.
#   bench/multi-road-outputs.sh BUILD-DIR OUT-DIR
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
out="${2:?output folder}"
here="$(cd "$(dirname "$0")/.." && pwd)"
scan="$build/tools/kora-scan/kora-scan"
photo="$here/data/PhotoGlass.png"
chart="$here/data/TestChart.png"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cases=(
  "photo-75|$photo|-r 75"
  "photo-150|$photo|-r 150"
  "photo-300|$photo|-r 300"
  "photo-grey|$photo|-r 150 --mode Gray"
  "photo-lineart|$photo|-r 150 --mode Lineart"
  "photo-48bit|$photo|-r 150 --depth 16"
  "photo-one|$photo|-r 150 --count 1"
  "photo-descreen|$photo|-r 150 --set 0x8417=1"
  "photo-dust|$photo|-r 150 --set 0x8416=2 --set 0x8418=1"
  "chart-150|$chart|-r 150"
  "chart-grey|$chart|-r 150 --mode Gray"
  "chart-one|$chart|-r 150 --count 1"
  "chart-48bit|$chart|-r 300 --depth 16"
)

# One case in a root of its own; the folder's name is taken out of the log.
run() {
  local name="$1" glass="$2" args="$3" d="$work/$1"
  mkdir -p "$d" "$out/$name"
  cp -rs "$build/root" "$d/root"
  # shellcheck disable=SC2086
  KORA_ROOT="$d/root" "$scan" -v --multi --glass "$glass" $args --format pnm -o "$out/$name/image.pnm" \
    >"$d/log" 2>&1 || echo "exit $?" >>"$d/log"
  sed "s|$out/$name/||g" "$d/log" >"$out/$name/log"
}

wizard() {
  local d="$work/wizard"
  mkdir -p "$d" "$out/wizard/shots"
  cp -rs "$build/root" "$d/root"
  printf '%s\n' 'menu 128 sIms "Grayscale Photo"' 'click 128 MuPh' 'click 201 mRs2' 'click 201 MuSt' 'receive' \
    'close' >"$d/script"
  KORA_ROOT="$d/root" "$scan" -v --glass "$photo" --ui "$d/script" --shots "$out/wizard/shots" --format pnm \
    -o "$out/wizard/image.pnm" >"$d/log" 2>&1 || echo "exit $?" >>"$d/log"
  sed -e "s|$out/wizard/||g" -e "s|$d/||g" "$d/log" >"$out/wizard/log"
}

jobs=0
for c in "${cases[@]}"; do
  IFS='|' read -r name glass args <<<"$c"
  run "$name" "$glass" "$args" &
  if ((++jobs % 4 == 0)); then wait; fi
done
wizard &
wait
(cd "$out" && find . -type f ! -name MD5SUMS | sort | xargs md5sum >MD5SUMS)
echo "$(wc -l <"$out/MD5SUMS") files in $out"
