#!/bin/sh
# The host program hands over each photo of the shipped glass as its own file, in a root of its
# own: ScanMultiplePhotos.sh kora-scan build-root glass.png
set -e
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
# The local domain the build laid out, files linked; the user domain and temporary folder empty.
mkdir -p "$d/root/User/Library/Preferences/Kora 60" "$d/root/tmp"
cp -rs "$2/Library" "$d/root/Library"
KORA_ROOT="$d/root" "$1" --multi --glass "$3" -r 150 --out "$d/photo.png"
for f in photo.png photo-2.png photo-3.png; do test -s "$d/$f"; done
test ! -e "$d/photo-4.png"
