#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
#   setup-deps.sh          build and test
#   setup-deps.sh --bench  also the peers the benchmarks compare against
#   setup-deps.sh --clang  also Clang, for a build with it
#   setup-deps.sh --fuzz   also Clang's fuzzing and sanitizer run time, for make fuzz
#   setup-deps.sh --real-pages  also what renders the layout tests' real pages again
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libtiff-dev liblcms2-dev
  imagemagick)
for option in "$@"; do
  case "$option" in
    --bench) packages+=(libopencv-dev libvips-dev libleptonica-dev libgsl-dev opencv-doc) ;;
    --clang) packages+=(clang) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --real-pages) packages+=(python3 poppler-utils ghostscript texlive-publishers-doc texlive-science-doc) ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get install -y --no-install-recommends "${missing[@]}" || {
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
