#!/usr/bin/env bash
# Checks of the files that install Tabrix into a desktop. Exits 77 (skipped)
# when the tool a check needs is not installed.
#
#   check_packaging.sh desktop FILE.desktop
#   check_packaging.sh metainfo FILE.metainfo.xml
#   check_packaging.sh man TABRIX-TOOL.1 TABRIX.1 TABRIX-TOOL TABRIX
#   check_packaging.sh mime MIME.xml TABRIX-TOOL
#   check_packaging.sh programs VERSION PROGRAM...
set -euo pipefail
need() { command -v "$1" > /dev/null || { echo "skipped: $1 is not installed"; exit 77; }; }
fail() { echo "FAIL: $*" >&2; exit 1; }

case $1 in
  desktop)
    need desktop-file-validate
    desktop-file-validate "$2"
    for key in 'Categories=Office;Database;' 'Exec=tabrix %F' 'MimeType=application/x-tabrix-catalogue;' \
               'StartupWMClass=Tabrix' 'Icon=tabrix'; do
      grep -qxF "$key" "$2" || fail "$2 lacks $key"
    done
    ;;
  metainfo)
    need appstreamcli
    appstreamcli validate --no-net --strict "$2"
    ;;
  man)
    # Every command that tabrix-tool --help lists has its entry in the man
    # page with the same usage line (so every option), and both pages format
    # without warnings.
    plain=$(sed 's/\\f[BIR]//g; s/\\%//g; s/\\-/-/g' "$2")
    usages=$("$4" --help | awk '
      /^  [a-z]/            { if (u != "") print u; u = substr($0, 3); next }
      /^              / && u != "" { sub(/^ +/, ""); u = u " " $0; next }
                            { if (u != "") print u; u = "" }
      END                   { if (u != "") print u }')
    [ "$(printf '%s\n' "$usages" | wc -l)" -ge 10 ] || fail "tabrix-tool --help lists no commands"
    while IFS= read -r usage; do
      printf '%s\n' "$plain" | grep -qxF -- "$usage" || fail "the man page lacks: $usage"
    done <<< "$usages"
    # The program's page names every option that tabrix --help lists.
    if [ -n "${5:-}" ]; then
      plain=$(sed 's/\\f[BIR]//g; s/\\%//g; s/\\-/-/g' "$3")
      options=$(env -u DISPLAY -u WAYLAND_DISPLAY "$5" --help | sed -n '/^Options:/,/^$/p' |
                grep -oE '^  (-[a-z-]*)(, -[a-z-]*)*' | tr ',' '\n' | tr -d ' ')
      [ -n "$options" ] || fail "tabrix --help lists no options"
      for option in $options; do
        printf '%s\n' "$plain" | grep -qE -- "(^|[ \"(])$option([ ,\"]|$)" || fail "tabrix.1 lacks $option"
      done
    fi
    need man
    for page in "$2" "$3"; do
      warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)
      [ -z "$warnings" ] || fail "$page: $warnings"
    done
    ;;
  mime)
    # A catalogue is recognised by its first bytes, whatever its name; other
    # .DAT files are not.
    need update-mime-database
    need gio
    work=$(mktemp -d "${TMPDIR:-/tmp}/tabrix-mime-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/share/mime/packages"
    cp "$2" "$work/share/mime/packages/"
    update-mime-database "$work/share/mime"
    "$3" create "$work/catalogue.DAT" > /dev/null
    cp "$work/catalogue.DAT" "$work/no-extension"
    echo "not a catalogue" > "$work/other.DAT"
    head -c 4096 /dev/zero > "$work/zeros.DAT"
    content_type() { XDG_DATA_HOME=$work/share XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$1" |
             sed -n 's/.*standard::content-type: //p'; }
    [ "$(content_type "$work/catalogue.DAT")" = application/x-tabrix-catalogue ] || fail "catalogue: $(content_type "$work/catalogue.DAT")"
    [ "$(content_type "$work/no-extension")" = application/x-tabrix-catalogue ] || fail "no extension: $(content_type "$work/no-extension")"
    for other in other.DAT zeros.DAT; do
      [ "$(content_type "$work/$other")" != application/x-tabrix-catalogue ] || fail "$other taken for a catalogue"
    done
    ;;
  programs)
    # Every program answers --help and --version at once, without a display,
    # with exit status 0, and names itself.
    version=$2
    shift 2
    for program in "$@"; do
      name=$(basename "$program")
      for option in --help --version; do
        status=0
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" "$option" 2>&1) || status=$?
        [ "$status" = 0 ] || fail "$name $option: exit status $status: $out"
        case $option in
          --help) printf '%s\n' "$out" | grep -q "^ *usage: $name" || fail "$name --help: $out" ;;
          --version) [ "$(printf '%s\n' "$out" | head -1)" = "$name (Tabrix) $version" ] || fail "$name --version: $out" ;;
        esac
      done
    done
    ;;
  *)
    fail "unknown check $1"
    ;;
esac
