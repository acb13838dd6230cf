# The install tests' checks: each failed check says FAIL and the run goes on, so that one run shows them all;
# checks_done ends it. Sourced.
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# checks_done WHAT SAID: exit 1 with «WHAT: N check(s) failed» when any check failed, else 0 with «WHAT: SAID».
checks_done() {
    if ((failures)); then
        echo "$1: $failures check(s) failed"
        exit 1
    fi
    echo "$1: $2"
    exit 0
}
