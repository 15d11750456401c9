#!/bin/sh
# make-photo-glass draws a glass that the host program scans from the simulator, in a root of
# its own: ScanGeneratedGlass.sh make-photo-glass kora-scan build-root
set -e
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
# The local domain the build laid out, files linked; the user domain and temporary folder empty.
mkdir -p "$d/root/User/Library/Preferences/Kora 60" "$d/root/tmp"
cp -rs "$3/Library" "$d/root/Library"
"$1" "$d/glass.png" 150 --photo 2,3,2,2.5,10
KORA_ROOT="$d/root" "$2" --glass "$d/glass.png" -r 75 -x 100 -y 120 --out "$d/scan.png"
test -s "$d/scan.png"
