#!/usr/bin/env bash
# scripts/apt-sources.sh reads the mirror from apt's sources in each form apt takes: one-line and deb822 files,
# options in brackets, several addresses and suites in one stanza, comments, disabled stanzas, deb-src only.
set -euo pipefail
source "$1/scripts/apt-sources.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export APT_SOURCES_DIR=$work
failed=0

# check NAME SUITE EXPECTED: with the files just written, debian_mirror SUITE must print EXPECTED.
check() {
    local got
    got=$(debian_mirror "$2")
    if [[ "$got" != "$3" ]]; then
        echo "FAIL: $1: debian_mirror $2 printed '$got', expected '$3'"
        failed=1
    fi
    rm -rf "${work:?}"/*
    mkdir -p "$work/sources.list.d"
}
mkdir -p "$work/sources.list.d"

printf '%s\n' '# a comment' 'deb-src http://src.example/archive trixie main' \
    'deb [arch=amd64 signed-by=/usr/share/keyrings/k.gpg] http://one.example/archive/ trixie main contrib' >"$work/sources.list"
check "one-line, options in brackets, a trailing slash" trixie http://one.example/archive
printf '%s\n' 'deb [ arch=amd64 ] http://spaced.example/archive bookworm main' >"$work/sources.list.d/a.list"
check "one-line, spaces inside the brackets" bookworm http://spaced.example/archive
printf '%s\n' 'Types: deb-src' 'URIs: http://src.example/archive' 'Suites: trixie' '' \
    'Types: deb deb-src' '# URIs: http://commented.example/archive' 'URIs: http://two.example/archive' \
    'Suites: trixie trixie-updates' 'Components: main' '' \
    'Types: deb' 'URIs: http://sec.example/archive-security' 'Suites: trixie-security' >"$work/sources.list.d/debian.sources"
check "deb822, a deb-src stanza first, a commented address" trixie http://two.example/archive
printf '%s\n' 'Types: deb' 'URIs: http://sec.example/archive-security' 'Suites: trixie-security' >"$work/sources.list.d/debian.sources"
check "deb822, the security suite" trixie-security http://sec.example/archive-security
printf '%s\n' 'Types: deb' 'Enabled: no' 'URIs: http://off.example/archive' 'Suites: bookworm' '' \
    'Types: deb' 'URIs: http://on.example/archive' 'Suites: bookworm' >"$work/sources.list.d/debian.sources"
check "deb822, a disabled stanza" bookworm http://on.example/archive
printf '%s\n' 'Types: deb' 'URIs: http://other.example/archive' 'Suites: bookworm' >"$work/sources.list.d/debian.sources"
check "no source for the suite" trixie ""
printf '%s\n' 'deb http://disabled.example/archive trixie main' >"$work/sources.list.d/old.list.disabled"
check "a file apt does not read" trixie ""

((failed == 0)) || exit 1
echo "apt-sources: every case read as apt reads it"
