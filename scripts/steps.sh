# Timed steps for the long scripts, sourced: `step NAME` ends the step before, printing its time, and begins
# the next; `end_step` ends the last; `elapsed` is the time since sourcing. Lines start with STEPS_PREFIX.
started=$SECONDS
step_name=
step_started=$SECONDS
step() {
    [[ -n "$step_name" ]] && end_step
    step_name=$1
    step_started=$SECONDS
    echo "$STEPS_PREFIX: $step_name ..."
}
end_step() {
    printf '%s: %s: %d s (%s elapsed)\n' "$STEPS_PREFIX" "$step_name" $((SECONDS - step_started)) "$(elapsed)"
    step_name=
}
elapsed() { printf '%d min %02d s' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)); }
