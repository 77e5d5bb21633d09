#!/usr/bin/env bash
# windows_zip_test.sh WINDOWS_BUILD_DIR LANGUAGES_DIR SCRATCH_DIR
#
# Makes the Windows zip of the cross build in WINDOWS_BUILD_DIR with cpack (into SCRATCH_DIR)
# and checks its layout: one folder that is the workspace, with the Windows programs, the
# shipped languages in LANGUAGE and an empty MASTER side by side, and nothing else.
# Exit 77 (skipped) when there is no configured cross build.
set -euo pipefail

windows_build=$1
languages=$2
scratch=$3/windows-zip
[ -f "$windows_build/CPackConfig.cmake" ] || { echo "no Windows build in $windows_build"; exit 77; }
rm -rf "$scratch"
mkdir -p "$scratch"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$windows_build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
zips=("$scratch"/quillmere-*-Windows.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "no zip made: $(ls "$scratch")"
top=$(basename "${zips[0]}" .zip)

# Every entry, folders with their trailing '/', against the layout.
listed=$(cd "$scratch" && cmake -E tar tf "${zips[0]}" | sed "s|^$top/||" | grep -v '^$' | sort)
expected=$( (printf '%s\n' quillmere-cli.exe Ethernet_Update.exe converter-sim.exe LANGUAGE/ MASTER/
  (cd "$languages" && ls | sed 's|^|LANGUAGE/|')) | sort)
[ "$listed" = "$expected" ] || fail "the zip's layout differs:
$(diff <(echo "$expected") <(echo "$listed") || true)"

# The programs are Windows programs; the languages are the shipped files.
(cd "$scratch" && cmake -E tar xf "${zips[0]}")
for program in quillmere-cli.exe Ethernet_Update.exe converter-sim.exe; do
  [ "$(head -c 2 "$scratch/$top/$program")" = "MZ" ] || fail "$program is no Windows program"
done
diff -r "$languages" "$scratch/$top/LANGUAGE" >/dev/null || fail "LANGUAGE differs from the shipped languages"
echo "ok: ${zips[0]}"
