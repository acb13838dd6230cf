#!/usr/bin/env bash
# Installs the Debian packages that a step needs and that are missing: build, package, test, fuzz, leaks, docs, bench
# or peers.
set -euo pipefail

build=(cmake ninja-build g++ qt6-base-dev libjpeg62-turbo-dev fonts-dejavu-core)
# dpkg-buildflags and dpkg-shlibdeps for the .deb.
package=("${build[@]}" dpkg-dev)
# lintian, man-db (man --warnings) and appstream-util check the package.
test=("${package[@]}" libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils x11-apps
      desktop-file-utils appstream appstream-util lintian man-db file qt6-translations-l10n
      clang-format clang-tidy libx11-dev libxdamage-dev libxtst-dev procps x11-xkb-utils openbox
      qt6-gtk-platformtheme)
# The Wayland run: a compositor with its X server, and Qt's Wayland plugin as desktops have it.
test+=(weston xwayland qt6-wayland)
fuzz=("${build[@]}" clang libclang-rt-14-dev)
leaks=("${test[@]}" valgrind)
docs=(imagemagick)
# The start-up probe speaks Xlib, DAMAGE and XTEST; the peers are other fifteen puzzles to time against.
bench=("${build[@]}" xvfb libx11-dev libxdamage-dev libxtst-dev hyperfine)
peers=(sgt-puzzles gnome-taquin)

case "${1:-}" in
    build) wanted=("${build[@]}") ;;
    package) wanted=("${package[@]}") ;;
    test) wanted=("${test[@]}") ;;
    fuzz) wanted=("${fuzz[@]}") ;;
    leaks) wanted=("${leaks[@]}") ;;
    docs) wanted=("${docs[@]}") ;;
    bench) wanted=("${bench[@]}") ;;
    peers) wanted=("${peers[@]}") ;;
    *) echo "usage: $0 build|package|test|fuzz|leaks|docs|bench|peers" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}" </dev/null
