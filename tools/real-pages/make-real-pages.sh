#!/usr/bin/env bash
# Renders the real pages of the layout tests from the PDF documents that Debian's TeX Live
# documentation packages ship, with their ground truth, into tests/layout/real/, and checks
# them against the recorded checksums (the rendering is deterministic: no anti-aliasing, an
# ordered dither for the pictures).
#   tools/real-pages/make-real-pages.sh           render and compare with SHA256SUMS
#   tools/real-pages/make-real-pages.sh --record  render and record new checksums
# The packages it needs: tools/setup-deps.sh --real-pages.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/../../tests/layout/real"
docs=/usr/share/doc/texlive-doc/latex
mkdir -p "$out"
while read -r name package document page; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  if [[ ! -f "$docs/$document" ]]; then
    echo "missing $docs/$document: install $package (tools/setup-deps.sh --real-pages)" >&2
    exit 1
  fi
  python3 "$here/pagetruth.py" "$docs/$document" "$page" "$out/$name"
  sed -i "2i source $package $document $page" "$out/$name.truth"
  echo "$name"
done < "$here/pages.txt"
cd "$out"
if [[ "${1:-}" == --record ]]; then
  sha256sum ./*.png ./*.truth > SHA256SUMS
else
  sha256sum -c --quiet SHA256SUMS
fi
