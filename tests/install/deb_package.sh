#!/usr/bin/env bash
# Builds the Debian package as a distribution would, from the source tarball unpacked, with that tree's
# scripts/package.sh (Debian's build flags), and checks it: its control fields and contents (the file list, owners
# and modes), lintian down to the pedantic notes, the binary's hardening, the manual page under man --warnings,
# and one version everywhere the package and the tarball state it.
# Usage: deb_package.sh SOURCE_DIR
set -uo pipefail
# A grep -q that has its answer stops reading, and under pipefail an echo still writing into it fails the
# check at random: every text is searched from a here-string, never through a pipe.

source_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
app_id=org.divavadi.Divavadi
source "$(dirname "$0")/checks.sh"

# Pedantic lintian notes the package keeps, each with its reason, as "TAG<TAB>REASON". Errors and warnings are
# never allowed; today lintian prints nothing at all, so the list is empty.
allowed_notes=""

for tool in cmake cpack dpkg-deb dpkg-shlibdeps dpkg-buildflags lintian man readelf; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (scripts/install-deps.sh test brings it)"
        exit 1
    fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

if ! made=$("$source_dir/scripts/source-tarball.sh" --tree "$out/dist" 2>&1); then
    echo "$made"
    echo "FAIL: scripts/source-tarball.sh failed"
    exit 1
fi
tarball=$(echo "$made" | tail -n 1)
tar -C "$out" -xf "$tarball"
unpacked=$out/$(basename "$tarball" .tar.xz)
# A distributor's maintainer, with a space and letters beyond ASCII, must reach the package whole.
maintainer_name='Jana Nováková'
maintainer_email=jana@example.org
# The checkout's own jobs setting, or a share of the machine that leaves room for the other tests.
if ! log=$(cd "$unpacked" && CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} \
    ./scripts/package.sh "$out/build" "$out/deb" -DDIVAVADI_PACKAGE_MAINTAINER_NAME="$maintainer_name" \
    -DDIVAVADI_PACKAGE_MAINTAINER_EMAIL="$maintainer_email" 2>&1); then
    echo "$log"
    echo "FAIL: scripts/package.sh failed"
    exit 1
fi
shopt -s nullglob
debs=("$out"/deb/*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "$log"
    echo "FAIL: expected one .deb, scripts/package.sh made ${#debs[@]}"
    exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"
echo "dpkg-deb -f:"
dpkg-deb -f "$deb"
tree=$out/tree
dpkg-deb -x "$deb" "$tree"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = divavadi ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Maintainer)" = "$maintainer_name <$maintainer_email>" ] ||
    fail "Maintainer is '$(field Maintainer)', configured as '$maintainer_name <$maintainer_email>'"
[ -z "$(field Homepage)" ] || fail "Homepage '$(field Homepage)': the game has no homepage"

# Package names alone, without version constraints; alternatives ("a | b") count as each of their names.
# shellcheck disable=SC2020  # each of the two separators becomes a line break
depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//' | grep -v '^$')
grep -qx fonts-dejavu-core <<<"$depends" || fail "Depends lacks fonts-dejavu-core (a font with Cyrillic)"
grep -q '^libqt6' <<<"$depends" || fail "Depends names no Qt library: dpkg-shlibdeps did not read the binary"

# dpkg-deb -c prints: mode owner/group size date time ./path
listing=$(dpkg-deb -c "$deb")
expected=$({
    grep -v '^#' "$here/installed-files.txt" | sed 's|^|usr/|'
    echo usr/games/divavadi
} | LC_ALL=C sort)
actual=$(echo "$listing" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | LC_ALL=C sort)
if ! difference=$(diff <(echo "$expected") <(echo "$actual")); then
    fail "packaged files differ from installed-files.txt (< missing, > unexpected):"
    echo "$difference"
fi
# dpkg installs modes and owners as packaged: data must be root's and world-readable, only the program executable.
wrong=$(echo "$listing" | awk '
    $2 != "root/root" { print; next }
    $1 ~ /^d/ { if ($1 != "drwxr-xr-x") print; next }
    $6 == "./usr/games/divavadi" { if ($1 != "-rwxr-xr-x") print; next }
    $1 != "-rw-r--r--" { print }')
[ -z "$wrong" ] || {
    fail "entries with a wrong owner or mode:"
    echo "$wrong"
}

# Every member carries the release's date, NEWS's first entry at midnight UTC, whatever the build's own time was.
news_date=$(sed -n 's/^[0-9][^ ]* (\([0-9-]*\))$/\1/p' "$unpacked/NEWS" | head -n 1)
release_time=$(TZ=UTC date -d "@$(TZ=UTC date -d "$news_date" +%s)" '+%Y-%m-%d %H:%M')
dated=$(TZ=UTC dpkg-deb -c "$deb" | awk -v want="$release_time" '$4 " " $5 != want')
[ -z "$dated" ] || fail "members not dated $release_time (NEWS: $news_date):"$'\n'"$dated"
ar_dates=$(TZ=UTC ar tv "$deb" | awk '{ print $4, $5, $6, $7 }' | sort -u)
[ "$ar_dates" = "$(TZ=UTC LC_ALL=C date -d "$news_date" '+%b %-d %H:%M %Y')" ] ||
    fail "the .deb's own members are dated '$ar_dates', not $news_date"

# lintian as a games maintainer runs it: every tag down to pedantic, experimental ones included.
lintian_out=$(lintian -EvIL +pedantic --show-overrides "$deb" 2>&1)
echo "lintian -EvIL +pedantic:"
echo "$lintian_out"
tags=$(echo "$lintian_out" | grep -E '^[A-Z]: divavadi' || true)
bad=$(echo "$tags" | grep -E '^[EW]: ' || true)
[ -z "$bad" ] || fail "lintian errors or warnings:"$'\n'"$bad"
while read -r line; do
    [ -n "$line" ] || continue
    tag=$(echo "$line" | awk '{ print $3 }')
    grep -qx -- "$tag" <<<"$(cut -f1 <<<"$allowed_notes")" || fail "lintian note not fixed and not listed with a reason: $line"
done < <(echo "$tags" | grep -vE '^[EW]: ')

# Hardening as dpkg-buildflags gives it, and stripping as dh_strip does, read off the packaged binary.
binary=$tree/usr/games/divavadi
if [ -f "$binary" ]; then
    elf_header=$(readelf -hW "$binary")
    dynamic=$(readelf -dW "$binary")
    segments=$(readelf -lW "$binary")
    sections=$(readelf -SW "$binary")
    symbols=$(readelf --dyn-syms -W "$binary")
    grep -q 'Type: *DYN' <<<"$elf_header" || fail "the binary is not position-independent (PIE)"
    grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" || fail "the binary is not linked -z now (bindnow)"
    grep -q GNU_RELRO <<<"$segments" || fail "the binary has no RELRO segment"
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "the binary calls no stack protector"
    # shellcheck disable=SC2143  # grep -q would end the pipe early, which pipefail takes for a failure
    [[ -n "$(grep -E '__[a-z]+_chk(@|\b)' <<<"$symbols" | grep -v '__stack_chk_fail')" ]] \
        || fail "the binary calls no fortified function"
    grep -Eq ' \.(comment|symtab|debug_info) ' <<<"$sections" \
        && fail "the binary keeps .comment, .symtab or debugging sections"
else
    fail "the package has no usr/games/divavadi"
fi

# The manual page as man renders it, with groff's warnings on.
page=$tree/usr/share/man/man6/divavadi.6.gz
if [ -f "$page" ]; then
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$out/man-warnings")
    if [ -s "$out/man-warnings" ]; then
        fail "man --warnings:"
        cat "$out/man-warnings"
    fi
    for section in NAME SYNOPSIS DESCRIPTION "HOW TO PLAY" "MENUS AND KEYS" OPTIONS ENVIRONMENT "EXIT STATUS"; do
        grep -qx "$section" <<<"$rendered" || fail "the manual page has no $section section"
    done
    # Every command of the README's table of menus, with its key, as the page lists them.
    while IFS='|' read -r _ command key _; do
        command=$(echo "$command" | sed 's/^ *//; s/ *$//')
        key=$(echo "$key" | sed 's/^ *//; s/ *$//')
        [ -n "$key" ] && want="$command  ($key)" || want=$command
        grep -qF -- "$want" <<<"$rendered" || fail "the manual page lacks the menu line '$want'"
    done < <(grep -E '^\| (Игра|Помощь) →' "$unpacked/README.md")
    for option in --help --version; do
        grep -q -- "$option" <<<"$rendered" || fail "the manual page does not give $option"
    done
    # In the C locale (a bare container, cron, "su -") man renders for ASCII: every word is still there, the
    # Cyrillic ones in Latin letters, with no warning and nothing dropped.
    ascii=$(env -u LANG -u LANGUAGE LC_ALL=C MANWIDTH=80 man --warnings -l "$page" 2>"$out/man-warnings-c")
    if [ -s "$out/man-warnings-c" ]; then
        fail "man --warnings in the C locale:"
        head -n 5 "$out/man-warnings-c"
    fi
    LC_ALL=C grep -q '[^ -~]' <<<"$ascii" && fail "the manual page in the C locale has bytes that are not ASCII"
    # A word dropped whole (a Cyrillic one where Latin letters are missing) leaves fewer words than UTF-8 shows;
    # counted in UTF-8 both, as in the C locale wc sees no word in Cyrillic letters.
    words_c=$(LC_ALL=C.UTF-8 wc -w <<<"$ascii")
    words_utf8=$(LC_ALL=C.UTF-8 wc -w <<<"$rendered")
    [ "$words_c" -eq "$words_utf8" ] || fail "the manual page in the C locale has $words_c words, in UTF-8 $words_utf8"
fi

# One version: the package's, the packaged binary's --version, the AppStream release, the changelog's first
# entry and the manual page's header all say the same.
version=$(field Version)
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$binary" --version 2>&1)
[ "$said" = "divavadi $version" ] || fail "packaged binary --version says '$said', the package is $version"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$tree/usr/share/metainfo/$app_id.metainfo.xml" | head -n 1)
[ "$release" = "$version" ] || fail "the metainfo's first release is '$release', the package is $version"
changelog=$(zcat "$tree/usr/share/doc/divavadi/changelog.gz" | head -n 1)
[ "${changelog%%)*}" = "divavadi ($version" ] || fail "the changelog begins '$changelog', the package is $version"
# The package's changelog names the configured maintainer and says it is the package's; the notes are NEWS.
zcat "$tree/usr/share/doc/divavadi/changelog.gz" >"$out/changelog"
parsed=$(dpkg-parsechangelog -l "$out/changelog" 2>&1)
grep -qxF "Maintainer: $maintainer_name <$maintainer_email>" <<<"$parsed" ||
    fail "the changelog's maintainer is not the configured one:"$'\n'"$parsed"
grep -q 'This changelog belongs to the package' <<<"$parsed" || fail "the changelog does not say it is the package's"
zcat "$tree/usr/share/doc/divavadi/NEWS.gz" | cmp -s - "$unpacked/NEWS" || fail "NEWS.gz is not the tarball's NEWS"
# The copyright file in Debian's machine-readable format, with LICENSE's holder and text.
perl "$here/check-copyright.pl" "$tree/usr/share/doc/divavadi/copyright" "$unpacked/LICENSE" || failures=$((failures + 1))
header=$(zcat "$page" | grep '^\.TH ')
grep -qF "\"divavadi $version\"" <<<"$header" || fail "the manual page's header '$header' does not give $version"
[ "$(basename "$tarball")" = "divavadi-$version.tar.xz" ] || fail "the source tarball is $(basename "$tarball")"
echo "versions: package $version, --version '$said', metainfo $release, changelog '$changelog', $(basename "$tarball")"

checks_done "deb package" "all checks passed"
