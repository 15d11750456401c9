#!/bin/bash
# An A4 page at 150 dpi in colour through the host program, as much of it as the glass holds
# (279.4 mm), in a root of its own: the scan waits on the scanner and the bus, so it holds the
# processor for less than half its time.
#   ScanProcessorTime.sh kora-scan build-root
set -e
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cp -r "$2" "$d/root"
# Only what the build lays out: no calibration or settings that anything left in its user domain.
rm -rf "$d/root/User" "$d/root/tmp"
TIMEFORMAT='%R %U %S'
{ time KORA_ROOT="$d/root" "$1" -r 150 -m colour -x 210 -y 279 --out "$d/scan.png" >"$d/out.txt" 2>&1; } 2>"$d/time.txt" ||
  { cat "$d/out.txt"; exit 1; }
test -s "$d/scan.png"
read -r wall user sys <"$d/time.txt"
echo "wall $wall s, user $user s, system $sys s"
awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { exit !(u + s < w / 2) }'
