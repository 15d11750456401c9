#!/usr/bin/env bash
# Runs the benchmark programs of a build made with -DKORA_BENCH=ON; each prints its figures
# beside its peers' with our ratio to each.   bench/run.sh [build-dir] [benchmark flags...]
# Without flags every case runs three times, ours and the peers' repetitions interleaved in a
# random order so that the machine's other work falls on both alike; the medians are printed.
#
# The filter benchmarks also run on real photographs scanned through the simulated scanner:
# photographs of OpenCV's examples (Debian's opencv-doc) laid side by side on a 600 dpi glass,
# scanned once at 600 dpi in 48-bit colour by the host program and kept in the build.
set -euo pipefail
build="${1:-build/bench}"
shift || true
flags=("$@")
[[ ${#flags[@]} -eq 0 ]] && flags=(--benchmark_repetitions=3 --benchmark_enable_random_interleaving=true)

photos=/usr/share/doc/opencv-doc/examples/data
scans="$build/bench/inputs"
export KORA_BENCH_PHOTO="$scans/photo-scan-600.png"
if [[ ! -f "$KORA_BENCH_PHOTO" ]]; then
  mkdir -p "$scans"
  glass="$scans/photo-glass-600.png"
  # Two rows of photographs at 512 lines each, 4960 x 1024 pixels: 210 x 43.3 mm at 600 dpi.
  convert "$photos"/{baboon,fruits,building,starry_night,messi5,home,squirrel_cls,orange}.jpg -resize x512 \
    +append -crop 4960x512+0+0 +repage "$scans/row1.png"
  convert "$photos"/{stuff,board,aero1,leuvenA,apple,butterfly}.jpg "$photos"/{smarties,graf1}.png -resize x512 \
    +append -crop 4960x512+0+0 +repage "$scans/row2.png"
  convert "$scans/row1.png" "$scans/row2.png" -append +repage -units PixelsPerInch -density 600 "PNG24:$glass"
  rm -f "$scans/row1.png" "$scans/row2.png"
  KORA_ROOT="$(cd "$build" && pwd)/root" "$build/tools/kora-scan/kora-scan" --glass "$glass" --resolution 600 --depth 16 \
    -l 0 -t 0 -x 210 -y 43.4 -o "$KORA_BENCH_PHOTO" >/dev/null
fi

found=0
for program in "$build"/bench/*_bench; do
  [[ -x "$program" ]] || continue
  found=1
  echo "== $(basename "$program")"
  "$program" "${flags[@]}"
done
if [[ $found -eq 0 ]]; then
  echo "no benchmark programs in $build/bench: build with -DKORA_BENCH=ON first" >&2
  exit 1
fi
