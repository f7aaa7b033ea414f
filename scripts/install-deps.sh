#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Tabrix need.
# Runs apt-get only when something is missing; needs root (or sudo) then.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # printing to a printer queue (cupsPrintFile)
  libcups2-dev
  fonts-dejavu-core
  # the Debian package (CPack) and the checks of the desktop entry, the
  # AppStream metainfo, the MIME type and the man pages
  dpkg-dev file desktop-file-utils appstream shared-mime-info libglib2.0-bin man-db
  # the printing tests read the text of the PDFs they print (pdftotext)
  poppler-utils
  # the packaging tests run lintian on the Debian package
  lintian
  # the README's commands: xvfb-run scripts/run.sh gives the program a
  # virtual display; scripts/run.sh --sample makes its catalogue with
  # scripts/sample-articles.py
  xvfb xauth python3
  # the bibliography formats: BibTeX (btparse), CSV (libcsv), JSON
  libbtparse-dev libcsv-dev nlohmann-json3-dev
  # the programs that read our bibliography exports in the tests, and
  # pybtex for the independent count of what a BibTeX file holds
  bibutils python3-pybtex
  # the HTML validator that the tests of the HTML export run (tidy -e)
  tidy
)
# Trying the windows by hand under a virtual display: a window manager,
# screenshots and simulated input.
if [ "${TABRIX_WITH_X:-0}" = 1 ]; then
  packages+=(x11-utils imagemagick openbox xdotool)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing the Debian packages the build needs: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
# apt's output goes to a log; a failure shows its end.
log=$(mktemp "${TMPDIR:-/tmp}/tabrix-install-deps-XXXXXX.log")
if ! { "${sudo_cmd[@]}" apt-get update -q &&
       "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; } > "$log" 2>&1; then
  echo "Installing the packages failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
rm -f "$log"
