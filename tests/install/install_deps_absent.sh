#!/usr/bin/env bash
# install-deps.sh where a release lacks a package: one it may lack (hyperfine, for bench) is left out with one
# line, from the lists at hand (no fetch when nothing else is missing) or from the lists just fetched; one it
# must have is never left out; lists that were never fetched leave everything in until they are. dpkg-query,
# apt-cache, apt-get and sudo are stand-ins on PATH.
# Usage: install_deps_absent.sh SOURCE_DIR
set -uo pipefail

source_dir=$1
source "$(dirname "$0")/checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# INSTALLED: packages dpkg has (all: every package but the absent ones); ABSENT: packages the lists have no
# candidate for; FETCHED: lists there.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
if grep -qxF all "$STUBS/installed"; then
    grep -qxF "$3" "$STUBS/absent" || printf 'install ok installed'
else
    grep -qxF "$3" "$STUBS/installed" && printf 'install ok installed'
fi
EOF
cat >"$work/bin/apt-cache" <<'EOF'
#!/bin/sh
[ -e "$STUBS/fetched" ] || exit 0
if grep -qxF "$2" "$STUBS/absent"; then echo '  Candidate: (none)'; else echo '  Candidate: 1.0'; fi
EOF
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
echo "$*" >>"$STUBS/apt-get.log"
[ "$1" = update ] && touch "$STUBS/fetched"
exit 0
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

# case NAME INSTALLED ABSENT FETCHED EXPECT_LINE EXPECT_UPDATE EXPECT_INSTALLED EXPECT_LEFT: INSTALLED and ABSENT
# are lists; EXPECT_LINE is whether the left-out line is printed, EXPECT_UPDATE whether apt-get fetches,
# EXPECT_INSTALLED a package apt-get must install ('' for no install), EXPECT_LEFT one it must not.
check_case() {
    local name=$1 installed=$2 absent=$3 fetched=$4 line=$5 update=$6 wanted=$7 left=$8
    export STUBS=$work/$name
    mkdir "$STUBS"
    tr ' ' '\n' <<<"$installed" >"$STUBS/installed"
    tr ' ' '\n' <<<"$absent" >"$STUBS/absent"
    : >"$STUBS/apt-get.log"
    [[ "$fetched" == yes ]] && touch "$STUBS/fetched"
    local out rc
    out=$(PATH="$work/bin:$PATH" bash "$source_dir/scripts/install-deps.sh" --log "$STUBS/apt.log" bench 2>&1)
    rc=$?
    [[ $rc -eq 0 ]] || fail "$name: exit $rc: $out"
    local said=no
    grep -q '^install-deps bench: .* has no hyperfine, left out: ' <<<"$out" && said=yes
    [[ "$said" == "$line" ]] || fail "$name: the left-out line printed: $said, expected $line: $out"
    [[ $(grep -c 'has no' <<<"$out") -le 1 ]] || fail "$name: more than one left-out line: $out"
    local fetches=no
    grep -qx 'update -q' "$STUBS/apt-get.log" && fetches=yes
    [[ "$fetches" == "$update" ]] || fail "$name: apt-get update run: $fetches, expected $update"
    local install
    install=$(grep '^install ' "$STUBS/apt-get.log")
    if [[ -z "$wanted" ]]; then
        [[ -z "$install" ]] || fail "$name: apt-get installed: $install"
    else
        grep -qw -- "$wanted" <<<"$install" || fail "$name: apt-get did not install $wanted: '$install'"
    fi
    ! grep -qw -- "$left" <<<"$install" || fail "$name: apt-get was asked for $left: $install"
}

#          name                 installed              absent                      fetched line update install      left out
check_case only-absent-missing  all                    hyperfine                   yes     yes  no     ''           hyperfine
check_case absent-among-missing "cmake"                hyperfine                   yes     yes  yes    xvfb         hyperfine
check_case lists-never-fetched  "cmake"                hyperfine                   no      yes  yes    xvfb         hyperfine
check_case a-must-have-absent   "cmake"                "hyperfine libx11-dev"      yes     yes  yes    libx11-dev   hyperfine
check_case release-has-it       "cmake"                ''                          yes     no   yes    hyperfine    nothing-left

checks_done "install-deps.sh" "a package the release lacks is left out with one line, the rest installed"
