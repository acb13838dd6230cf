#!/usr/bin/env bash
# Builds the Debian package of a build directory with CPack into a scratch folder and checks its control fields
# (name, version, section, dependencies) and its contents (the file list, owners and modes).
# Usage: check-deb.sh BUILD_DIR HAVE_BINARY(0|1) [CONFIG]
set -uo pipefail

build=$1
have_binary=$2
config=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
app_id=org.divavadi.Divavadi
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: $tool is not installed (dpkg-shlibdeps comes with dpkg-dev)"
        exit 1
    fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# -B keeps the package and CPack's staging tree out of the build directory.
if ! log=$(cpack -G DEB ${config:+-C "$config"} --config "$build/CPackConfig.cmake" -B "$out" 2>&1); then
    echo "$log"
    echo "FAIL: cpack failed"
    exit 1
fi
shopt -s nullglob
debs=("$out"/*.deb)
if [ ${#debs[@]} -ne 1 ]; then
    echo "$log"
    echo "FAIL: expected one .deb, cpack made ${#debs[@]}"
    exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"
echo "dpkg-deb -f:"
dpkg-deb -f "$deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = divavadi ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
case $(field Maintainer) in
    ?*" <"?*@?*">") ;;
    *) fail "Maintainer '$(field Maintainer)' is not 'Name <address>'" ;;
esac

# Software centres show the AppStream release next to the package version; they must be the same version.
release=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/metainfo/$app_id.metainfo.xml" 2>/dev/null |
    sed -n 's/.*<release version="\([^"]*\)".*/\1/p' | head -n 1)
[ -n "$release" ] || fail "no <release version=...> in the packaged metainfo"
[ "$(field Version)" = "$release" ] || fail "Version '$(field Version)' differs from the metainfo release '$release'"

# Package names alone, without version constraints; alternatives ("a | b") count as each of their names.
depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/^ *//; s/ *$//' | grep -v '^$')
echo "$depends" | grep -qx fonts-dejavu-core || fail "Depends lacks fonts-dejavu-core (a font with Cyrillic)"
if [ "$have_binary" = 1 ]; then
    echo "$depends" | grep -q '^libqt6' || fail "Depends names no Qt library: dpkg-shlibdeps did not read the binary"
else
    echo "SKIPPED: Qt dependency check and bin/divavadi in the package: this build has no divavadi target"
fi

# dpkg-deb -c prints: mode owner/group size date time ./path
listing=$(dpkg-deb -c "$deb")
expected=$({
    grep -v '^#' "$here/installed-files.txt" | sed 's|^|usr/|'
    [ "$have_binary" = 1 ] && echo usr/bin/divavadi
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
    $6 == "./usr/bin/divavadi" { if ($1 != "-rwxr-xr-x") print; next }
    $1 != "-rw-r--r--" { print }')
[ -z "$wrong" ] || {
    fail "entries with a wrong owner or mode:"
    echo "$wrong"
}

if [ $failures -ne 0 ]; then
    echo "deb package: $failures check(s) failed"
    exit 1
fi
echo "deb package: all checks passed"
