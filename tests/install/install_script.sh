#!/usr/bin/env bash
# scripts/install.sh and its --uninstall on a prefix that holds files of others: the install puts every file of
# installed-files.txt there, the uninstall takes each away with the game's own folder, and leaves the others'.
set -euo pipefail
source_dir=${1:?usage: install_script.sh SOURCE_DIR BUILD_DIR}
build=${2:?usage: install_script.sh SOURCE_DIR BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
prefix=$work/prefix
mkdir -p "$prefix/share/doc/other" "$prefix/share/man/man6"
echo mine >"$prefix/share/doc/other/notes"
echo mine >"$prefix/share/man/man6/other.6.gz"
before=$(cd "$prefix" && find . | LC_ALL=C sort)

bindir=$(sed -n 's/^DIVAVADI_INSTALL_BINDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
mapfile -t expected < <({ grep -v '^#' "$source_dir/tests/install/installed-files.txt"; echo "${bindir:-games}/divavadi"; })

"$source_dir/scripts/install.sh" "$prefix" "$build" >"$work/install.log"
for file in "${expected[@]}"; do [[ -f "$prefix/$file" ]] || fail "install left out $file: $(cat "$work/install.log")"; done
grep -q "^Installed divavadi into $prefix (${#expected[@]} files" "$work/install.log" ||
    fail "install said: $(cat "$work/install.log")"

"$source_dir/scripts/install.sh" --uninstall "$prefix" "$build" >"$work/uninstall.log"
for file in "${expected[@]}"; do [[ ! -e "$prefix/$file" ]] || fail "the uninstall left $file"; done
[[ ! -e "$prefix/share/doc/divavadi" ]] || fail "the uninstall left the folder share/doc/divavadi"
for file in share/doc/other/notes share/man/man6/other.6.gz; do
    [[ "$(cat "$prefix/$file")" == mine ]] || fail "the uninstall touched another's $file"
done
# What is left is what was there, and the shared folders the install made (as make uninstall leaves them).
missing=$(comm -23 <(echo "$before") <(cd "$prefix" && find . | LC_ALL=C sort))
[[ -z "$missing" ]] || fail "the uninstall removed what was there before: $missing"
left=$(cd "$prefix" && find . -type f | LC_ALL=C sort)
[[ "$left" == "$(printf '%s\n' ./share/doc/other/notes ./share/man/man6/other.6.gz)" ]] ||
    fail "after the uninstall the prefix holds files of the game's: $left"
echo "install.sh: ${#expected[@]} files installed beside the others' and removed again; $(cat "$work/uninstall.log")"
