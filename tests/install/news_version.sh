#!/usr/bin/env bash
# The release notes and the one version: configuring the tracked sources makes the package's Debian changelog from
# NEWS (one entry per release, newest first, each dated at midnight UTC and parsed cleanly by dpkg-parsechangelog),
# and stops when NEWS's first entry is not the configured version or its date is no day.
# Usage: news_version.sh SOURCE_DIR VERSION
set -uo pipefail

source_dir=$1
version=$2
source "$(dirname "$0")/checks.sh"
command -v dpkg-parsechangelog >/dev/null || { echo "FAIL: dpkg-parsechangelog is not installed (dpkg-dev)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tarball=$("$source_dir/scripts/source-tarball.sh" --tree "$work/dist" 2>&1 | tail -n 1)
[ -f "$tarball" ] || { echo "FAIL: scripts/source-tarball.sh failed: $tarball"; exit 1; }
tar -C "$work" -xf "$tarball"
tree=$work/$(basename "$tarball" .tar.xz)
cp "$tree/NEWS" "$work/NEWS.orig"

# configure LABEL: configures the tree as a plain build; its output is in LABEL.log.
configure() {
    rm -rf "$work/build"
    cmake -S "$tree" -B "$work/build" -G Ninja >"$work/$1.log" 2>&1
}

# NEWS as it is: one entry, the configured version's.
if configure as-is; then
    changelog=$work/build/debian/changelog
    date=$(sed -n 's/^[0-9][^ ]* (\([0-9-]*\))$/\1/p' "$tree/NEWS" | head -n 1)
    [ "$(dpkg-parsechangelog -l "$changelog" -SVersion)" = "$version" ] || fail "the changelog's version is not $version"
    [ "$(dpkg-parsechangelog -l "$changelog" -STimestamp)" = "$(date -u -d "$date" +%s)" ] ||
        fail "the changelog's date is not $date at midnight UTC"
    warnings=$(dpkg-parsechangelog -l "$changelog" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "dpkg-parsechangelog warns:"$'\n'"$warnings"
else
    tail -n 20 "$work/as-is.log"
    fail "the tracked sources do not configure"
fi

# An older release below the current one: the changelog gains its entry, after the current one.
{
    cat "$work/NEWS.orig"
    printf '\n\n1.1 (2025-02-28)\n----------------\n\n* An older release.\n'
} >"$tree/NEWS"
if configure two-releases; then
    entries=$(dpkg-parsechangelog -l "$work/build/debian/changelog" --format rfc822 --all |
        sed -n 's/^\(Version\|Date\): //p' | paste -sd '|')
    [ "$entries" = "$version|$(date -u -R -d "$date")|1.1|Fri, 28 Feb 2025 00:00:00 +0000" ] ||
        fail "with two releases the changelog's entries are '$entries'"
else
    tail -n 20 "$work/two-releases.log"
    fail "NEWS with an older release does not configure"
fi

# Each of these NEWS must stop the configuration with a message naming NEWS or the bad date.
refuse() {
    local label=$1 expect=$2
    if configure "$label"; then
        fail "$label: configured, it should have stopped"
    elif ! grep -qF -- "$expect" "$work/$label.log"; then
        fail "$label: stopped without saying '$expect':"$'\n'"$(grep -A3 'CMake Error' "$work/$label.log")"
    fi
}
sed "0,/^$version (/s//9.9 (/" "$work/NEWS.orig" >"$tree/NEWS"
refuse other-version "the first entry of NEWS is for '9.9'"
{
    printf 'Notes\n=====\n\n9.9 (2026-12-21)\n----------------\n\n* Next.\n\n'
    cat "$work/NEWS.orig"
} >"$tree/NEWS"
refuse newer-entry-first "the first entry of NEWS is for '9.9'"
sed "s/^$version ([0-9-]*)$/$version (2026-02-30)/" "$work/NEWS.orig" >"$tree/NEWS"
refuse no-such-day "'2026-02-30': that month has no day 30"
grep -v "^$version (" "$work/NEWS.orig" >"$tree/NEWS"
refuse no-entry "NEWS has no release entry"

checks_done "news" "the changelog follows NEWS, and a NEWS that disagrees stops the configuration"
