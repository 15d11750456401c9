#!/bin/sh
# Runs a command with KORA_ROOT at a root of its own, removed afterwards: the local domain the
# build laid out (real folders, files linked) and an empty user domain and temporary folder,
# so that nothing the command writes reaches the build's root and nothing left there reaches
# the command.
#   InRootOfItsOwn.sh build-root command [argument]...
set -e
build=$1
shift
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cp -rs "$build/Library" "$d/Library"
mkdir -p "$d/User/Library/Preferences/Kora 60" "$d/tmp"
KORA_ROOT="$d" "$@"
