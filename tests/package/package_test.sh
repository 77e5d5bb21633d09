#!/usr/bin/env bash
# package_test.sh BUILD_DIR SCRATCH_DIR
#
# Builds the tarball and the Debian package of BUILD_DIR, runs desktop-file-validate,
# appstreamcli and lintian over them, installs the package into a throw-away root and
# starts the installed launcher offscreen as a user without a workspace: the workspace
# must be made, and the settings written when the program is told to close. Then the
# same for the unpacked tarball, whose folder is the workspace.
set -euo pipefail

build=$1
scratch=$2/run
rm -rf "$scratch"
mkdir -p "$scratch"
running=()
trap 'for pid in "${running[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts a program offscreen, waits until its workspace has MASTER (made while the main
# window is built, after the termination handler is in place), then asks it to close
# with SIGTERM and waits for its end.
start_and_close() {
  local workspace=$1
  shift
  QT_QPA_PLATFORM=offscreen "$@" >"$scratch/program.log" 2>&1 &
  local pid=$!
  running+=("$pid")
  for _ in $(seq 1 600); do
    [ -d "$workspace/MASTER" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$* ended before its workspace was made: $(cat "$scratch/program.log")"
    sleep 0.05
  done
  [ -d "$workspace/MASTER" ] || fail "no workspace made in $workspace"
  kill -TERM "$pid"
  wait "$pid" || fail "$* ended with $? after SIGTERM"
}

echo "== packages"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
deb=$(echo "$scratch"/packages/quillmere_*.deb)
tarball=$(echo "$scratch"/packages/quillmere-*-Linux.tar.gz)
[ -f "$deb" ] && [ -f "$tarball" ] || fail "missing package: $(ls "$scratch/packages")"
# Qt's translations are data files: the package must name them itself.
dpkg-deb -f "$deb" Depends | grep -q 'qt6-translations-l10n' || fail "Depends lacks qt6-translations-l10n"

echo "== validators"
dpkg -x "$deb" "$scratch/root"
desktop-file-validate "$scratch"/root/usr/share/applications/*.desktop
appstreamcli validate --no-net "$scratch"/root/usr/share/metainfo/*.metainfo.xml
lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'root privileges is not recommended' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports errors or warnings"

echo "== launcher, first start of a user without a workspace"
export HOME=$scratch/home
unset XDG_DATA_HOME QUILLMERE_WORKSPACE
mkdir -p "$HOME"
workspace=$HOME/.local/share/quillmere
installed=$scratch/root/usr/libexec/quillmere
start_and_close "$workspace" "$scratch/root/usr/bin/quillmere"
[ -f "$workspace/Quillmere.xml" ] || fail "no settings file written on close"
for file in quillmere quillmere-cli Ethernet_Update.exe converter-sim quillmere_http.so Ethernet_Update_window.so LANGUAGE/Italiano.lng; do
  [ -f "$workspace/$file" ] && [ ! -L "$workspace/$file" ] || fail "workspace lacks its own $file"
  cmp -s "$installed/$file" "$workspace/$file" || fail "workspace $file differs from the installed one"
done
[ -d "$workspace/PROJECTS" ] || fail "no PROJECTS folder"
"$scratch/root/usr/bin/quillmere-cli" --version | grep -q '^quillmere-cli ' || fail "quillmere-cli through the launcher"

echo "== launcher after an upgrade: copies refreshed, the user's files kept"
echo "an older installation" >"$workspace/.installed"
echo "not the program" >"$workspace/quillmere-cli"
echo "STR1 = x" >"$workspace/LANGUAGE/Suomi.lng"
mkdir -p "$workspace/PROJECTS/Hall"
"$scratch/root/usr/bin/quillmere-cli" --version >/dev/null || fail "refreshed quillmere-cli does not run"
cmp -s "$installed/quillmere-cli" "$workspace/quillmere-cli" || fail "quillmere-cli not refreshed"
[ -f "$workspace/LANGUAGE/Suomi.lng" ] && [ -d "$workspace/PROJECTS/Hall" ] && [ -f "$workspace/Quillmere.xml" ] ||
  fail "the refresh lost the user's files"

rm "$workspace/quillmere-cli"
"$scratch/root/usr/bin/quillmere-cli" --version >/dev/null || fail "a program removed from the workspace is not copied again"

echo "== bash completion of the installed quillmere-cli"
# Completes the words of a command line; prints the candidates on one line.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _quillmere_cli
  echo " ${COMPREPLY[*]} "
}
# shellcheck source=/dev/null
source "$scratch/root/usr/share/bash-completion/completions/quillmere-cli"
PATH=$scratch/root/usr/bin:$PATH
[[ $(complete_words quillmere-cli up) == *" update "* ]] || fail "no completion of the command update"
[[ $(complete_words quillmere-cli update --tar) == *" --targets "* ]] || fail "no completion of --targets"
[[ $(complete_words quillmere-cli update PROJECTS/Hall --option "") == " 0 1 2 " ]] || fail "no completion of --option"
(cd "$workspace" && [[ $(complete_words quillmere-cli compile PROJECTS/H) == *" PROJECTS/Hall "* ]]) ||
  fail "no completion of project folders"

echo "== portable tarball: its folder is the workspace"
mkdir -p "$scratch/portable"
tar -xzf "$tarball" -C "$scratch/portable"
folder=$(echo "$scratch"/portable/quillmere-*-Linux)
start_and_close "$folder" "$folder/quillmere"
[ -f "$folder/Quillmere.xml" ] && [ -d "$folder/PROJECTS" ] && [ -f "$folder/LANGUAGE/Deutsch.lng" ] ||
  fail "the unpacked folder did not become the workspace"
"$folder/quillmere-cli" --version | grep -q '^quillmere-cli ' || fail "quillmere-cli of the tarball"
echo "package test passed"
