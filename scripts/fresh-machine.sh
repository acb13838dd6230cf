#!/usr/bin/env bash
# The README's commands on a fresh Debian: a minimal root of the release from debootstrap with a clean clone of
# HEAD, ./scripts/play.sh run there until the game's window maps on a private Xvfb and Alt+X ends it with 0,
# then with --tests ./scripts/test.sh there too (--dbus-x11 first installs dbus-x11 in the root). Both run as
# an ordinary user of the root's own who has sudo, as a newcomer runs them, or with --as root as root.
# usage: scripts/fresh-machine.sh [--suite RELEASE] [--as user|root] [--tests] [--dbus-x11]
#        (as root; no terminal or DISPLAY needed; RELEASE one of scripts/debian-releases.sh's codenames,
#        testing's too, by default the host's own)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

source "$repo/scripts/debian-releases.sh"
usage="usage: $0 [--suite $(IFS='|'; echo "${DEBIAN_RELEASES[*]}|$DEBIAN_TESTING")] [--as user|root] [--tests] [--dbus-x11]"
host_suite=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)
suite=$host_suite
tests=0
dbus_x11=0
as=user
while (($#)); do
    case "$1" in
        --suite) suite=${2:-}; shift ;;
        --suite=*) suite=${1#--suite=} ;;
        --as) as=${2:-}; shift ;;
        --as=*) as=${1#--as=} ;;
        --tests) tests=1 ;;
        --dbus-x11) dbus_x11=1 tests=1 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
    shift
done
case " ${DEBIAN_RELEASES[*]} $DEBIAN_TESTING " in
    *" $suite "*) ;;
    *) echo "fresh-machine: no such release '$suite' here; $usage" >&2; exit 2 ;;
esac
case "$as" in
    user | root) ;;
    *) echo "fresh-machine: --as takes user or root, not '$as'; $usage" >&2; exit 2 ;;
esac
# Every line names the release and the user, as CI runs one after another.
STEPS_PREFIX="fresh-machine $suite as $as"
if [[ $(id -u) -ne 0 ]]; then
    echo "fresh-machine: debootstrap, mounts and chroot need root" >&2
    exit 2
fi

# The host's own Debian mirror, as its apt sources name it, for the release and for its security updates: the
# root of another release is made from the same mirror, the way this machine reaches it.
source "$repo/scripts/apt-sources.sh"
mirror=$(debian_mirror "$host_suite")
security_mirror=$(debian_mirror "$host_suite-security")
[[ -n "$mirror" ]] || { echo "fresh-machine: the host's apt sources name no mirror for $host_suite" >&2; exit 1; }
# Only the pristine debootstrap result is kept between runs; every run unpacks it anew, so nothing that an
# earlier run installed is ever found again.
cache=/var/cache/divavadi-fresh
base=$cache/$suite-minbase.tar.gz

# The facts the harness knows the game's windows by come from a build: the root's, once play.sh has made it.
DIVAVADI_FACTS_LATER=1 source "$repo/tests/harness/x-session.sh"
root=
# Processes whose root is ours are ours: nothing else runs inside it. A root entered by pivot_root reads as
# "/" through /proc/PID/root, so it is known by its device and inode, which its bind mount keeps.
processes_in_root() {
    local link ours
    ours=$(stat -c %d:%i "$root")
    for link in /proc/[0-9]*/root; do
        [[ "$(stat -L -c %d:%i "$link/" 2>/dev/null)" == "$ours" ]] && { link=${link#/proc/}; echo "${link%/root}"; }
    done
    return 0
}
remove_root() {
    [[ -n "$root" && -d "$root" ]] || return 0
    local pids
    pids=$(processes_in_root)
    # shellcheck disable=SC2086
    [[ -z "$pids" ]] || kill -KILL $pids 2>/dev/null || true
    # The mounts live in each step's own mount namespace and go with it; this only catches a leftover.
    { findmnt -rn -o TARGET | grep -F "$root/" || true; } | sort -r | while read -r target; do umount -l "$target"; done
    rm -rf --one-file-system "$(dirname "$root")"
}
finish() {
    local rc=$?
    (( rc == 0 )) || echo "$STEPS_PREFIX: FAILED in step «$step_name» after $(elapsed) (exit $rc)" >&2
    remove_root
    cleanup
}
trap finish EXIT

source "$repo/scripts/steps.sh"

# in_root [--offline] COMMAND: runs COMMAND as root in the root, in a mount namespace of its own whose root it
# is (pivot_root, not chroot: the kernel refuses a chrooted process a user namespace, which the suites make
# as an ordinary user), holding /proc, the host's /dev and the host's X socket folder; --offline adds a network
# namespace with no network at all. No LANG, LC_ALL or LC_CTYPE: the C locale, as a bare container, cron or
# "su -" give it.
in_root() {
    local namespaces=(--mount --propagation private)
    if [[ "$1" == --offline ]]; then
        namespaces+=(--net)
        shift
    fi
    unshare "${namespaces[@]}" -- bash -c '
        root=$1 display=$2
        shift 2
        mount --bind "$root" "$root"
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        if [[ -n "$display" ]]; then mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"; fi
        mkdir -p "$root/.host"
        cd "$root"
        pivot_root . .host
        umount -l /.host
        exec /usr/bin/env -i HOME=/root ${display:+DISPLAY=$display} \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
    ' bash "$root" "${IN_ROOT_DISPLAY:-}" "$@" </dev/null
}
# as_player [--offline] COMMAND: runs COMMAND in the clone of HEAD, as the user the run is for.
as_player() {
    local offline=()
    if [[ "$1" == --offline ]]; then
        offline=(--offline)
        shift
    fi
    if [[ "$as" == root ]]; then
        in_root "${offline[@]}" bash -c 'cd /root/divavadi && "$@"' bash "$@"
    else
        in_root "${offline[@]}" runuser -u player -- env HOME=/home/player USER=player LOGNAME=player \
            bash -c 'cd ~/divavadi && "$@"' bash "$@"
    fi
}

step "host packages"
scripts/install-deps.sh fresh

step "base root"
if [[ ! -s "$base" ]]; then
    mkdir -p "$cache"
    fresh=$(mktemp -d /var/tmp/divavadi-base.XXXXXX)
    root=$fresh/root
    # In a mount namespace of its own, so that the mounts debootstrap makes inside the root go with it.
    # Debian testing (forky) is made by debootstrap's unstable script, which older debootstraps know it by.
    debootstrap_script=()
    [[ "$suite" != "$DEBIAN_TESTING" ]] || debootstrap_script=(/usr/share/debootstrap/scripts/sid)
    unshare --mount --propagation private -- debootstrap --variant=minbase "$suite" "$root" "$mirror" \
        "${debootstrap_script[@]}" \
        >"$WORK_DIR/debootstrap.log" 2>&1 </dev/null ||
        { tail -n 20 "$WORK_DIR/debootstrap.log" >&2; false; }
    # A name of this run's own: two runs making the same release's base at once must not write one file.
    tar -C "$root" --numeric-owner -czf "$base.partial.$$" .
    mv -T "$base.partial.$$" "$base"
    remove_root
    echo "$STEPS_PREFIX: made $base with debootstrap --variant=minbase $suite"
fi
work=$(mktemp -d /var/tmp/divavadi-fresh.XXXXXX)
root=$work/root
mkdir "$root"
tar -C "$root" --numeric-owner -xzf "$base"
# The root reaches the same mirror the same way as the host: where the root is the host's release, with the
# host's apt sources and settings; else with its own apt files (another release's conffiles would stop an
# install with a question), the release's sources from the same mirror, and the host's local settings: the
# apt.conf.d files no package owns (a proxy, for one).
if [[ "$suite" == "$host_suite" ]]; then
    rm -rf "$root/etc/apt"
    cp -a /etc/apt "$root/etc/apt"
else
    rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*.list "$root"/etc/apt/sources.list.d/*.sources
    cat >"$root/etc/apt/sources.list.d/debian.sources" <<SOURCES
Types: deb
URIs: $mirror
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    if [[ -n "$security_mirror" ]]; then
        printf '%s\n' "" "Types: deb" "URIs: $security_mirror" "Suites: $suite-security" "Components: main" \
            "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" >>"$root/etc/apt/sources.list.d/debian.sources"
    else
        echo "$STEPS_PREFIX: note: the host's apt sources name no security mirror, so the root has none"
    fi
    for setting in /etc/apt/apt.conf.d/*; do
        dpkg -S "$setting" >/dev/null 2>&1 || cp -a "$setting" "$root/etc/apt/apt.conf.d/"
    done
    # Testing's Release files are renewed weekly; a mirror's snapshot of it is past its Valid-Until.
    if [[ "$suite" == "$DEBIAN_TESTING" ]]; then
        echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99divavadi-snapshot-valid"
        echo "$STEPS_PREFIX: note: testing's Release files last a week; the root's apt takes them past Valid-Until"
    fi
fi
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# Testing has no version number yet.
version=$(sed -n 's/^VERSION_ID="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$root/etc/os-release")
release="Debian ${version:-testing} ($suite)"
# shellcheck disable=SC2174  # the root's /tmp is there: only .X11-unix is made, and its mode is the one meant
mkdir -p -m 1777 "$root/tmp/.X11-unix"

if [[ "$as" == user ]]; then
    # A user as a desktop installer makes one: a home of its own and sudo, which install-deps.sh asks for the
    # packages; sudo is all that the root gets beyond debootstrap's minimal system.
    step "an ordinary user with sudo"
    in_root bash -c 'apt-get update -q && apt-get install -y -q --no-install-recommends sudo &&
        useradd --create-home --shell /bin/bash player &&
        echo "player ALL=(ALL:ALL) NOPASSWD: ALL" >/etc/sudoers.d/player && chmod 440 /etc/sudoers.d/player' \
        >"$WORK_DIR/user.log" 2>&1 || { tail -n 20 "$WORK_DIR/user.log" >&2; false; }
    clone=$root/home/player/divavadi
else
    clone=$root/root/divavadi
fi

step "clean clone of HEAD"
head=$(git rev-parse HEAD)
git clone -q --no-hardlinks "$repo" "$clone"
git -C "$clone" checkout -q --detach "$head"
# Owned by the user, as a clone of its own is.
[[ "$as" == root ]] || chown -R --reference="$root/home/player" "$clone"
[[ -z "$(git status --porcelain --untracked-files=no)" ]] ||
    echo "$STEPS_PREFIX: note: the work tree has uncommitted changes; the root has HEAD $head without them"
echo "$STEPS_PREFIX: HEAD $(git log -1 --format='%h %s')"

step "./scripts/play.sh: packages, build, the game's window"
start_xvfb
export GAME_LOG=$WORK_DIR/play.log
IN_ROOT_DISPLAY=$DISPLAY as_player ./scripts/play.sh >"$GAME_LOG" 2>&1 &
GAME_PID=$!
# The build comes first, hence the long wait; a failure ends the wait at once with the log's tail.
WINDOW=$(wait_window . 3600)
load_facts "$clone/build/release/facts.sh"
[[ "$(xdotool getwindowname "$WINDOW")" == "$MAIN_TITLE" ]] ||
    fail "the game's first window is titled '$(xdotool getwindowname "$WINDOW")', not '$MAIN_TITLE'"
{ grep -E '^Installed [0-9]+ missing packages|^\[[0-9]+/[0-9]+\] ' "$GAME_LOG" || true; } | sed -n '1p;$p' | cut -c1-200

step "Alt+X"
xdotool windowfocus --sync "$WINDOW"
xdotool key alt+x
wait_for_exit 10
[[ "$EXIT_CODE" -eq 0 ]] || fail "the game ended with exit code $EXIT_CODE: $(tail -n 20 "$GAME_LOG")"
left=$(processes_in_root)
[[ -z "$left" ]] || fail "processes left running in the root after the game: $(ps -o pid=,args= -p "${left//$'\n'/,}")"
echo "$STEPS_PREFIX: the game ended with exit code 0, nothing left running"
passed="./scripts/play.sh built the game and opened its window, Alt+X ended it with 0"

if (( tests )); then
    if (( dbus_x11 )); then
        step "dbus-x11 in the root"
        in_root apt-get install -y -q --no-install-recommends dbus-x11 >"$WORK_DIR/dbus-x11.log" 2>&1 ||
            { tail -n 20 "$WORK_DIR/dbus-x11.log" >&2; false; }
    fi
    step "test packages"
    as_player ./scripts/install-deps.sh test >"$WORK_DIR/test-deps.log" 2>&1 ||
        { tail -n 20 "$WORK_DIR/test-deps.log" >&2; false; }
    # Offline, so the suite's own Xvfb servers and buses cannot meet anything on the host.
    step "./scripts/test.sh"
    if ! as_player --offline ./scripts/test.sh >"$WORK_DIR/test.log" 2>&1; then
        # What each failed test printed (the presets print it on failure), then the summary.
        grep -A 25 -E '\*\*\*(Failed|Timeout|Exception)' "$WORK_DIR/test.log" | head -n 300 >&2 || true
        tail -n 20 "$WORK_DIR/test.log" >&2
        false
    fi
    grep -E 'tests passed|^Total Test time' "$WORK_DIR/test.log" | sed 's/^/    /'
    counts=$(grep -oE 'tests failed out of [0-9]+' "$WORK_DIR/test.log" | awk '{ printf "%s%s", sep, $NF; sep = " and " }')
    passed+="; ./scripts/test.sh passed ($counts tests)"
    if (( dbus_x11 )); then passed+=" with dbus-x11 installed"; fi
fi
end_step
echo "$STEPS_PREFIX: passed on a fresh $release root as $( [[ $as == root ]] && echo root || echo 'an ordinary user with sudo') in $(elapsed): $passed"
