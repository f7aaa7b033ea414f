#!/usr/bin/env bash
# End to end: makes an install set from the built programs (with small disks,
# so that there are several), runs its installer unattended from another
# folder into a new nested folder under a private home, checks the files,
# their modes, the menu entries and the catalogues' MIME type, installs again
# over a running copy, installs with a disk missing, and uninstalls both.
#
#   install_set_test.sh CMAKE MAKE_INSTALL_SET_SCRIPT SET_LIST
set -euo pipefail
cmake=$1
script=$2
list=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/tabrix-set-XXXXXX")
running=
cleanup() {
  if [ -n "$running" ]; then kill "$running" 2>/dev/null || true; wait "$running" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" -DSET_LIST="$list" -DOUT="$work/dist" -DDISK_BYTES=700000 -P "$script"
set=$work/dist
[ -f "$set/tabrix.inf" ] || fail "no tabrix.inf"
disks=$(find "$set" -maxdepth 1 -name 'disk*' -type d | wc -l)
[ "$disks" -ge 2 ] || fail "expected several disks, got $disks"

# A private home, menus and runtime folder; started from elsewhere, so that
# the disks must resolve against the script's folder.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
unset XDG_DATA_HOME XDG_CONFIG_HOME TABRIX_WINDIR
# ~/apps is there before; apps/new and apps/new/tabrix are made.
mkdir -p "$HOME/apps" "$XDG_RUNTIME_DIR" "$work/elsewhere"
chmod 700 "$XDG_RUNTIME_DIR"
umask 022
cd "$work/elsewhere"
# Another set's script in the folder it is started from: the installer reads
# the one beside itself.
printf '[dialog]\ncaption=Another set\n[data]\ndefdir=%s\n' "$work/wrong" > tabrix.inf

target=$HOME/apps/new/tabrix
"$set/tabrix-install" --target '~/apps/new/tabrix' --yes 2> "$work/messages" ||
  fail "install ended with $?: $(cat "$work/messages")"
grep -q "Tabrix installation complete." "$work/messages" || fail "no completion: $(cat "$work/messages")"

mode() { stat -c %a "$1"; }
for f in tabrix tabrix-tool tabrix-print tabrix-install tabrix-progman libtabrixshelldrop.so libtabrixcommdlg.so; do
  [ "$(mode "$target/$f")" = 755 ] || fail "$f has mode $(mode "$target/$f")"
done
for f in tabrix.hlp tabrix.png tabrix.desktop tabrix.xml tabrix-install.list; do
  [ "$(mode "$target/$f")" = 644 ] || fail "$f has mode $(mode "$target/$f")"
done
cmp -s "$target/tabrix.hlp" "$(dirname "$list")/../app/tabrix.hlp" || fail "tabrix.hlp differs"
[ "$(grep -c '^file ' "$target/tabrix-install.list")" = 11 ] || fail "list: $(cat "$target/tabrix-install.list")"
grep -qx 'group Tabrix' "$target/tabrix-install.list" || fail "list lacks the group"

# The installed programs run.
"$target/tabrix-tool" create "$work/test.DAT" > /dev/null || fail "the installed tabrix-tool does not run"
"$target/tabrix-tool" check "$work/test.DAT" > /dev/null || fail "the installed tabrix-tool cannot check"
"$target/tabrix-tool" print "$work/test.DAT" --window keywords --pdf "$work/test.pdf" > /dev/null ||
  fail "the installed tabrix-tool cannot print"

# The menu entries.
group=$HOME/.local/share/applications/tabrix-progman/Tabrix
# The program's entry carries what the package's entry says about catalogues.
for line in "Exec=\"$target/tabrix\" %F" 'MimeType=application/x-tabrix-catalogue;' 'StartupWMClass=Tabrix'; do
  grep -qxF "$line" "$group/Tabrix.desktop" || fail "no $line: $(cat "$group/Tabrix.desktop")"
done
grep -qx "Icon=$target/tabrix.png" "$group/Tabrix.desktop" || fail "no icon"
grep -qx "Exec=\"$target/tabrix\" --help-file \"$target/tabrix.hlp\"" "$group/Tabrix Help.desktop" ||
  fail "$(cat "$group/Tabrix Help.desktop")"
[ -f "$HOME/.config/menus/applications-merged/tabrix-progman-Tabrix.menu" ] || fail "no menu file"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$group/Tabrix.desktop" "$group/Tabrix Help.desktop" || fail "menu entries do not validate"
fi
# Catalogues are known by their type, and as the program's.
mime=$HOME/.local/share/mime/packages/tabrix-progman-Tabrix-Tabrix.xml
cmp -s "$mime" "$target/tabrix.xml" || fail "the MIME type is not in the user's database"
if command -v gio > /dev/null && command -v update-mime-database > /dev/null; then
  type=$(XDG_DATA_DIRS=/nonexistent gio info -a standard::content-type "$work/test.DAT" |
         sed -n 's/.*standard::content-type: //p')
  [ "$type" = application/x-tabrix-catalogue ] || fail "a catalogue is $type"
fi
if command -v update-desktop-database > /dev/null; then
  grep -q '^application/x-tabrix-catalogue=tabrix-progman-Tabrix-Tabrix.desktop' \
    "$HOME/.local/share/applications/mimeinfo.cache" || fail "the desktop database lacks the entry"
fi

# Again, over a running copy of the program.
QT_QPA_PLATFORM=offscreen "$target/tabrix" > /dev/null 2>&1 &
running=$!
for _ in $(seq 100); do
  [ "$(readlink "/proc/$running/exe" 2>/dev/null)" = "$target/tabrix" ] && break
  sleep 0.05
done
[ "$(readlink "/proc/$running/exe")" = "$target/tabrix" ] || fail "the installed tabrix does not start"
"$set/tabrix-install" --target "$target" --yes 2> "$work/messages" ||
  fail "reinstalling over a running copy ended with $?: $(cat "$work/messages")"
kill -0 "$running" || fail "the running copy ended"
kill "$running"; wait "$running" 2>/dev/null || true; running=
[ "$(grep -c '^file ' "$target/tabrix-install.list")" = 11 ] || fail "list after reinstall"
[ -z "$(find "$target" -name '.*')" ] || fail "temporary files left: $(find "$target" -name '.*')"

# A folder that cannot be used fails the unattended run with status 2.
touch "$work/afile"
status=0
"$set/tabrix-install" --target "$work/afile/tabrix" --yes 2> "$work/messages" || status=$?
[ "$status" = 2 ] || fail "a refused folder gave status $status"
grep -q "is not a folder" "$work/messages" || fail "no reason given: $(cat "$work/messages")"

# A disk missing: what the other disks hold is copied, every file of the
# missing one is named, and the run ends with status 2.
cp -r "$set" "$work/broken"
missing_disk=$work/broken/disk2
missing_files=$(cd "$missing_disk" && ls)
[ -n "$missing_files" ] || fail "disk 2 holds nothing"
rm -rf "$missing_disk"
status=0
"$work/broken/tabrix-install" --target "$HOME/other" --yes 2> "$work/messages" || status=$?
[ "$status" = 2 ] || fail "a missing disk gave status $status: $(cat "$work/messages")"
for f in $missing_files; do
  grep -qx "    $HOME/other/$f" "$work/messages" || fail "$f not named: $(cat "$work/messages")"
done
[ -x "$HOME/other/tabrix" ] || fail "the files of disk 1 were not copied"
[ "$(grep -c 'is not in' "$work/messages")" = 1 ] || fail "the missing disk said more than once"

# Uninstall both, each from its installed copy of the installer: the
# folders the installations made go, the one that was there stays, and
# nothing of the menus or the installer's settings is left.
"$HOME/other/tabrix-install" --uninstall "$HOME/other" --yes 2> "$work/messages" ||
  fail "uninstalling the incomplete one ended with $?: $(cat "$work/messages")"
"$target/tabrix-install" --uninstall "$target" --yes 2> "$work/messages" ||
  fail "uninstall ended with $?: $(cat "$work/messages")"
[ ! -e "$target" ] || fail "left after uninstall: $(ls -A "$target")"
[ ! -e "$HOME/apps/new" ] || fail "the folder the installation made is left"
[ -d "$HOME/apps" ] || fail "uninstall removed a folder that was there before"
[ ! -e "$HOME/other" ] || fail "left after uninstall: $(ls -A "$HOME/other")"
[ ! -e "$group" ] || fail "menu group left after uninstall"
[ ! -e "$HOME/.local/share/applications/tabrix-progman" ] || fail "the menu folder is left"
[ ! -e "$mime" ] || fail "the MIME type is left"
[ ! -e "$HOME/.config/menus/applications-merged/tabrix-progman-Tabrix.menu" ] || fail "menu file left"
[ ! -e "$HOME/.config/tabrix/tabrix-install.ini" ] ||
  fail "the installer's settings are left: $(cat "$HOME/.config/tabrix/tabrix-install.ini")"
echo "install set: $disks disks; installed, reinstalled over a running copy, uninstalled"
