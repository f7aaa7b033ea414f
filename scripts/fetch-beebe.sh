#!/usr/bin/env bash
# Fetches the beebe bundle of TeX Live's BibTeX files (public-domain
# bibliographies of TeX and typography journals), which the bibliography
# tests of tabrix-tool import when it is there. It comes from Debian's
# texlive-bibtex-extra package (about 75 MB), downloaded with apt-get into a
# temporary folder and unpacked there; only the folder of .bib files is kept.
#
#   scripts/fetch-beebe.sh [DIR]
#
# DIR defaults to $XDG_CACHE_HOME/tabrix/beebe (~/.cache/tabrix/beebe), where
# the tests look unless TABRIX_BEEBE_DIR names another folder. Never commit
# the files.
set -euo pipefail
dest=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/tabrix/beebe}
if [ -f "$dest/tugboat.bib" ]; then
  echo "$dest"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# apt-get download writes into the current folder; the _apt user needs to
# be able to write there.
chmod 777 "$work"
(cd "$work" && apt-get download -q texlive-bibtex-extra >/dev/null)
dpkg-deb -x "$work"/texlive-bibtex-extra_*.deb "$work/x"
mkdir -p "$dest"
cp "$work"/x/usr/share/texlive/texmf-dist/bibtex/bib/beebe/*.bib "$dest"/
echo "$dest"
