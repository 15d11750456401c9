#!/bin/sh
# The host program hands over each photo of the shipped glass as its own file, in a root of its
# own: ScanMultiplePhotos.sh kora-scan build-root glass.png
set -e
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cp -rs "$2" "$d/root"
KORA_ROOT="$d/root" "$1" --multi --glass "$3" -r 150 --out "$d/photo.png"
for f in photo.png photo-2.png photo-3.png; do test -s "$d/$f"; done
test ! -e "$d/photo-4.png"
