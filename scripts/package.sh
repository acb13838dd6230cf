#!/usr/bin/env bash
# Builds the Debian package as Debian builds its own: the compiler and linker flags from dpkg-buildflags
# (fortify, stack protector, relro, bindnow, PIE), no build type's flags on top, symbols stripped as dh_strip does.
# Usage: scripts/package.sh [BUILD_DIR [PACKAGE_DIR]]   (defaults build/package and BUILD_DIR);
# prints the path of the .deb on its last line.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/package}")
out=$(realpath -m "${2:-$build}")

"$root/scripts/install-deps.sh" package

cd "$root"  # dpkg-buildflags maps the current folder out of the debugging paths
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

# CMake reads no CPPFLAGS, so they join the compiler flags, as debhelper does. Build type None adds nothing
# of its own (no -O3 or -DNDEBUG), so the flags are exactly Debian's.
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DBUILD_TESTING=OFF \
    -DDIVAVADI_BUILD_BENCHMARKS=OFF
cmake --build "$build"  # CMAKE_BUILD_PARALLEL_LEVEL sets the jobs
mkdir -p "$out"
rm -f "$out"/divavadi_*.deb
(cd "$build" && cpack -G DEB -B "$out")
rm -rf "$out/_CPack_Packages"
ls "$out"/divavadi_*.deb
