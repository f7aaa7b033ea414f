#!/usr/bin/env bash
# Checks of the files that install Tabrix into a desktop. Exits 77 (skipped)
# when the tool a check needs is not installed.
#
#   check_packaging.sh desktop FILE.desktop
#   check_packaging.sh metainfo FILE.metainfo.xml
#   check_packaging.sh man TABRIX-TOOL.1 TABRIX.1 TABRIX-TOOL TABRIX
#   check_packaging.sh mime MIME.xml TABRIX-TOOL
#   check_packaging.sh programs VERSION PROGRAM...
#   check_packaging.sh hardening PROGRAM... [-- MODULE...]
#   check_packaging.sh deb BUILD CPACK
#   check_packaging.sh install BUILD CMAKE INSTALLSTEPS DATADIR PROGRAMDIR DOCDIR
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
  hardening)
    # Every program is a position-independent executable with read-only
    # relocations bound at start and the C library's checked functions;
    # every module has the relocations.
    need readelf
    shift
    modules=0
    for file in "$@"; do
      if [ "$file" = -- ]; then modules=1; continue; fi
      name=$(basename "$file")
      # Read whole, then searched (grep -q would end a pipe early).
      segments=$(readelf -lW "$file") dynamic=$(readelf -dW "$file")
      grep -q GNU_RELRO <<< "$segments" || fail "$name: no relro"
      grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<< "$dynamic" || fail "$name: not bound now"
      [ "$modules" = 1 ] && continue
      header=$(readelf -hW "$file") symbols=$(readelf --dyn-syms -W "$file")
      grep -Eq 'Type: +DYN' <<< "$header" || fail "$name: not position-independent"
      grep -q '__[a-z0-9_]*_chk' <<< "$symbols" || fail "$name: no checked functions (_FORTIFY_SOURCE)"
    done
    ;;
  deb)
    # The Debian package, made anew in a folder of its own: lintian finds no
    # error and no warning; it has no maintainer scripts (so that a removed
    # package leaves nothing behind); it ships its copyright, changelog and
    # the screenshots its metainfo names, with the helper tabrix-print in the
    # program's folder and not in /usr/bin.
    need lintian
    need dpkg-deb
    work=$(mktemp -d "${TMPDIR:-/tmp}/tabrix-deb-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    "$3" --config "$2/CPackConfig.cmake" -B "$work" > "$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log"; fail "cpack failed"; }
    deb=$(ls "$work"/*.deb)
    status=0
    report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1) || status=$?
    printf '%s\n' "$report" | grep -v '^running with root privileges' || true
    [ "$status" = 0 ] || fail "lintian: $(basename "$deb")"
    dpkg-deb -e "$deb" "$work/control"
    for script in preinst postinst prerm postrm; do
      [ ! -e "$work/control/$script" ] || fail "the package has a $script script"
    done
    dpkg-deb -x "$deb" "$work/root"
    root=$work/root/usr
    for file in share/doc/tabrix/copyright share/doc/tabrix/changelog.gz libexec/tabrix/tabrix \
                libexec/tabrix/tabrix-print bin/tabrix bin/tabrix-tool; do
      [ -e "$root/$file" ] || fail "the package lacks /usr/$file"
    done
    [ ! -e "$root/bin/tabrix-print" ] || fail "tabrix-print is in /usr/bin"
    grep -qxF 'Exec=tabrix %F' "$root/share/applications/org.tabrix.Tabrix.desktop" ||
      fail "the package's desktop entry does not start tabrix"
    images=$(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$root/share/metainfo/org.tabrix.Tabrix.metainfo.xml")
    [ "$(printf '%s\n' "$images" | grep -c .)" -ge 2 ] || fail "the metainfo names fewer than two screenshots"
    for image in $images; do
      [ -f "$root/share/tabrix/screenshots/$image" ] || fail "the screenshot $image is not shipped"
    done
    ;;
  install)
    # cmake --install into a prefix whose name has a blank, beside a file
    # that was there before: the desktop entry starts the installed program,
    # catalogues have their MIME type at once, tabrix-tool print finds its
    # helper; the uninstall removes every file installed and nothing else.
    need update-mime-database
    need gio
    build=$2 cmake=$3 steps=$4 datadir=$5 programdir=$6 docdir=$7
    work=$(mktemp -d "${TMPDIR:-/tmp}/tabrix-install-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    prefix="$work/my apps"
    mkdir -p "$prefix" "$work/home"
    echo "not ours" > "$prefix/keep-me"
    export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share TABRIX_WINDIR=$work/settings
    # The build's own install script, with a record of its own (the
    # component keeps cmake's manifest apart from the developer's).
    "$cmake" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_COMPONENT=Unspecified \
             -DTABRIX_INSTALL_RECORD="$work/record.txt" -P "$build/cmake_install.cmake" \
             > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "the install failed"; }
    entry="$prefix/$datadir/applications/org.tabrix.Tabrix.desktop"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [ "$exec_line" = "\"$prefix/bin/tabrix\" %F" ] || fail "Exec=$exec_line"
    eval "set -- ${exec_line% %F}"
    [ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$1" --version)" = "$(env -u DISPLAY "$build/app/tabrix" --version)" ] ||
      fail "the desktop entry's program does not run"
    if command -v desktop-file-validate > /dev/null; then desktop-file-validate "$entry"; fi
    "$prefix/bin/tabrix-tool" create "$work/cat.DAT" > /dev/null
    content=$(XDG_DATA_HOME="$prefix/$datadir" XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$work/cat.DAT" |
              sed -n 's/.*standard::content-type: //p')
    [ "$content" = application/x-tabrix-catalogue ] || fail "an installed catalogue is $content"
    if command -v update-desktop-database > /dev/null; then
      grep -q '^application/x-tabrix-catalogue=org.tabrix.Tabrix.desktop' "$prefix/$datadir/applications/mimeinfo.cache" ||
        fail "the desktop database does not know the program for catalogues"
    fi
    printed=$("$prefix/bin/tabrix-tool" print "$work/cat.DAT" --window keywords --pdf "$work/out.pdf") ||
      fail "tabrix-tool print does not find its helper: $printed"
    installed=$(sed -n 's/^file //p' "$work/record.txt")
    [ "$(printf '%s\n' "$installed" | grep -c .)" -ge 20 ] || fail "the record lists too few files"

    "$cmake" -DTABRIX_UNINSTALL_RECORD="$work/record.txt" -DDATADIR="$datadir" \
             -DPROGRAMDIR="$programdir" -DDOCDIR="$docdir" -P "$steps" > "$work/uninstall.log" 2>&1 ||
      { cat "$work/uninstall.log"; fail "the uninstall failed"; }
    while IFS= read -r file; do
      [ ! -e "$file" ] && [ ! -L "$file" ] || fail "left after the uninstall: $file"
    done <<< "$installed"
    [ "$(cat "$prefix/keep-me")" = "not ours" ] || fail "the uninstall took what was not installed"
    left=$(find "$prefix" -name '*tabrix*' -o -name '*Tabrix*')
    [ -z "$left" ] || fail "left after the uninstall: $left"
    ! grep -qs tabrix "$prefix/$datadir/applications/mimeinfo.cache" ||
      fail "the desktop database still names the program"
    [ ! -e "$work/record.txt" ] || fail "the record is left"
    ;;
  *)
    fail "unknown check $1"
    ;;
esac
