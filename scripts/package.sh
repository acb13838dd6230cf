#!/usr/bin/env bash
# Builds the Debian package as Debian builds its own: the compiler and linker flags from dpkg-buildflags
# (fortify, stack protector, relro, bindnow, PIE), no build type's flags on top, symbols stripped as dh_strip does.
# The same commit gives the same bytes wherever, whenever and by whomever it is built: every date is the release
# date from the package's changelog, the source and build folders are mapped out of the binary, and the umask is
# Debian's.
# Usage: scripts/package.sh [BUILD_DIR [PACKAGE_DIR [CMAKE_OPTION...]]]   (defaults build/package and BUILD_DIR);
# the options go to the configuration, as the distributor's settings (README, "Distributor settings"):
#   scripts/package.sh build/package build/package -DDIVAVADI_PACKAGE_MAINTAINER_NAME='Jane Doe'
# Prints the path of the .deb on its last line. Of PACKAGE_DIR it replaces only that .deb.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/package}")
out=$(realpath -m "${2:-$build}")
shift $(($# < 2 ? $# : 2))
case "$root$build" in
    *"'"*) echo "package: a folder name with a quote (') is not supported: $root, $build" >&2; exit 2 ;;
esac

"$root/scripts/install-deps.sh" package

# As dpkg-buildpackage does: what the build writes gets the modes Debian ships, whoever runs it.
umask 022

cd "$root"  # dpkg-buildflags maps the current folder out of the debugging paths
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
# dpkg-buildflags leaves its map out when the folder's path holds a space; ours are quoted for the shell that runs
# each compiler command, and map the build folder too when it lies outside the sources. The build folder's comes
# last, so it wins inside the sources too.
path_maps="'-ffile-prefix-map=$root=.' '-ffile-prefix-map=$build=build'"

# CMake reads no CPPFLAGS, so they join the compiler flags, as debhelper does. Build type None adds nothing
# of its own (no -O3 or -DNDEBUG), so the flags are exactly Debian's.
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags $path_maps" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DBUILD_TESTING=OFF \
    -DDIVAVADI_BUILD_BENCHMARKS=OFF \
    "$@"
# The date of the changelog's latest entry, as dpkg-buildpackage takes it: CPack dates every member with it, Qt's
# resource compiler every resource file, the compiler __DATE__ and __TIME__.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$build/debian/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
cmake --build "$build"  # CMAKE_BUILD_PARALLEL_LEVEL sets the jobs
[[ -d "$out" ]] && out_was_there=1 || out_was_there=0
mkdir -p "$out"
# PACKAGE_DIR is the packager's: other releases, other architectures, a folder of their own may lie there. CPack
# writes into a folder of this run's own inside it (its _CPack_Packages too), which goes on every exit, and only
# the package it made is moved out, over nothing but a file of the same name.
staging=
finish() {
    local rc=$?
    rm -rf ${staging:+"$staging"}
    ((rc == 0 || out_was_there)) || rmdir "$out" 2>/dev/null || true
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
staging=$(mktemp -d "$out/.divavadi-package.XXXXXXXX")
# CPack's archiver reads the staged files' paths in the locale's character set: in the C locale a folder named
# beyond ASCII cannot be read ("Can't lstat"). C.UTF-8 is in every Debian system; the package's own paths are ASCII.
(cd "$build" && LC_ALL=C.UTF-8 cpack -G DEB -B "$staging")
shopt -s nullglob
made=("$staging"/*.deb)
if ((${#made[@]} != 1)); then
    echo "package: CPack made ${#made[@]} packages, not one" >&2
    exit 1
fi
deb=$out/${made[0]##*/}
if [[ -e "$deb" || -L "$deb" ]] && [[ ! -f "$deb" || -L "$deb" ]]; then
    echo "package: $deb is there and is no package file: it is left as it is" >&2
    exit 1
fi
mv -fT "${made[0]}" "$deb"
echo "$deb"
