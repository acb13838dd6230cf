# How long the tests' waits may take. Sourced. Every wait is for an event, and its limit says only when to give
# up: on a busy two-core machine a start, a map or an exit takes several times what it takes on a quiet one, so
# each limit a script names (what a quiet machine needs, give or take) is stretched by WAIT_PATIENCE before the
# wait fails. The Python clients of the screen-reader runs stretch theirs by it too.
export WAIT_PATIENCE=${WAIT_PATIENCE:-6}
# patience STEPS: the steps of a script's own wait loop, STEPS being what a quiet machine needs at most.
patience() { seq $(( $1 * WAIT_PATIENCE )); }
