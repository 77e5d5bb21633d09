#!/usr/bin/env bash
# launcher_test.sh LAUNCHER SCRATCH_DIR
#
# The package launcher against stand-in programs: the first copy appears whole or not at
# all, a workspace or a program copy that another user owns or may change is refused (root
# too) naming the owner and the fix, and a workspace on a noexec file system is named with
# QUILLMERE_WORKSPACE. The noexec file system is a tmpfs of a private mount namespace.
set -euo pipefail

launcher=$1
scratch=$2/launcher
rm -rf "$scratch"
mkdir -p "$scratch/install/LANGUAGE"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

install=$scratch/install
cp "$launcher" "$install/quillmere-launcher"
chmod 755 "$install/quillmere-launcher"
for program in quillmere quillmere-cli Ethernet_Update.exe; do
  printf '#!/bin/sh\necho "ran $0 $*"\n' >"$install/$program"
  chmod 755 "$install/$program"
done
echo "STR1 = Uno" >"$install/LANGUAGE/Italiano.lng"
mkdir -p "$scratch/bin"
ln -s "$install/quillmere-launcher" "$scratch/bin/quillmere-cli"

# Runs the launcher as quillmere-cli with the workspace $1; its output in $said, exit code in $code.
run() {
  set +e
  said=$(QUILLMERE_WORKSPACE=$1 "$scratch/bin/quillmere-cli" --version 2>&1)
  code=$?
  set -e
}

leftovers() { find "$1" -maxdepth 1 -name '.quillmere-new.*' | wc -l; }

echo "== first start"
run "$scratch/ws"
[ "$code" = 0 ] || fail "first start: $code $said"
[ "$said" = "ran $scratch/ws/quillmere-cli --version" ] || fail "first start ran: $said"
[ -f "$scratch/ws/LANGUAGE/Italiano.lng" ] || fail "languages not copied"
[ "$(leftovers "$scratch")" = 0 ] || fail "a temporary folder is left"

echo "== a copy that fails leaves nothing"
mv "$install/Ethernet_Update.exe" "$scratch/updater"
mkdir "$install/Ethernet_Update.exe"  # cp refuses a folder
run "$scratch/ws-failed"
[ "$code" != 0 ] || fail "a failed copy started the program"
[ ! -e "$scratch/ws-failed" ] || fail "a failed first copy left a workspace"
[ "$(leftovers "$scratch")" = 0 ] || fail "a failed first copy left its temporary folder"
touch -d '2001-01-01' "$install/quillmere-cli"  # an upgrade
run "$scratch/ws"
[ "$code" != 0 ] || fail "a failed refresh started the program"
[ "$(leftovers "$scratch/ws")" = 0 ] || fail "a failed refresh left its temporary folder"
[ -x "$scratch/ws/quillmere-cli" ] || fail "a failed refresh lost the old copy"
rmdir "$install/Ethernet_Update.exe"
mv "$scratch/updater" "$install/Ethernet_Update.exe"
run "$scratch/ws"
[ "$code" = 0 ] || fail "refresh after the repair: $code $said"

echo "== a workspace or a copy that others may change is refused"
for target in "$scratch/ws" "$scratch/ws/quillmere-cli" "$scratch/ws/Ethernet_Update.exe"; do
  for bits in o+w g+w; do
    chmod "$bits" "$target"
    run "$scratch/ws"
    chmod go-w "$target"
    [ "$code" = 1 ] || fail "$target with $bits: $code $said"
    case $said in
      *"ran "*) fail "$target with $bits was run: $said" ;;
      *"$target may be changed by other users"*"chmod go-w '$target'"*) ;;
      *) fail "$target with $bits: $said" ;;
    esac
  done
done

if [ "$(id -u)" = 0 ]; then
  echo "== as root: a workspace or a copy of another user is refused"
  for target in "$scratch/ws" "$scratch/ws/quillmere-cli"; do
    chown nobody "$target"
    run "$scratch/ws"
    chown root "$target"
    [ "$code" = 1 ] || fail "$target of nobody: $code $said"
    case $said in
      *"ran "*) fail "$target of nobody was run: $said" ;;
      *"$target belongs to nobody"*"not to root (uid 0)"*"QUILLMERE_WORKSPACE"*"chown -R root '$target'"*) ;;
      *) fail "$target of nobody: $said" ;;
    esac
  done
else
  echo "-- not root: another user's workspace cannot be staged here"
fi

echo "== a workspace on a noexec file system"
mkdir -p "$scratch/noexec"
if [ "$(id -u)" = 0 ]; then unshare_options=(-m); else unshare_options=(-Urm); fi
if unshare "${unshare_options[@]}" true 2>/dev/null; then
  said=$(unshare "${unshare_options[@]}" sh -c '
    mount --make-rprivate / && mount -t tmpfs -o noexec,size=4m tmpfs "$1" || exit 77
    QUILLMERE_WORKSPACE=$1/ws "$2" --version 2>&1; echo "exit $?"' sh "$scratch/noexec" "$scratch/bin/quillmere-cli") ||
    true
  case $said in
    *"exit 77"*) echo "-- no tmpfs in a private mount namespace here" ;;
    *"cannot run programs from $scratch/noexec/ws"*"QUILLMERE_WORKSPACE="*"exit 1") ;;
    *) fail "noexec: $said" ;;
  esac
else
  echo "-- no private mount namespace here"
fi
echo "launcher: all passed"
