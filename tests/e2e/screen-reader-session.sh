# A desktop's accessibility stack on the private Xvfb of x-session.sh, for the runs that go through AT-SPI:
# openbox, a session bus, the accessibility bus with its registry, and on demand speech-dispatcher writing
# every utterance to a file and Orca speaking through it. Sourced after x-session.sh; everything it starts
# runs in a process group of its own, ended on exit with all it started in turn.

PYTHON=/usr/bin/python3
# The exit code of a run this machine cannot make, which CTest reports as skipped (SKIP_RETURN_CODE).
SKIP_CODE=77
SPEECH_FILE="$WORK_DIR/speech"
# The utterances spoken to their end: each takes WHOLE_SECONDS to "say", and one that speech-dispatcher
# cancels before then (a reader interrupting itself) is in SPEECH_FILE but not here.
WHOLE_FILE="$WORK_DIR/speech-whole"
WHOLE_SECONDS=${WHOLE_SECONDS:-0.15}
# Each utterance as "LANGUAGE VOICE TEXT": what a synthesizer would be asked, espeak-ng's -v VOICE among it.
VOICES_FILE="$WORK_DIR/speech-voices"
SESSION_GROUPS=()

# Everything below keeps to the run's folder: no home, no settings of the user's, no system bus.
export HOME="$WORK_DIR/home" XDG_CONFIG_HOME="$WORK_DIR/config" XDG_DATA_HOME="$WORK_DIR/data"
export XDG_CACHE_HOME="$WORK_DIR/cache" GSETTINGS_BACKEND=memory
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

# in_group LOG COMMAND...: COMMAND in a process group of its own, its output in LOG; sets STARTED.
in_group() {
    local log=$1
    shift
    setsid "$@" >"$log" 2>&1 &
    STARTED=$!
    disown "$STARTED"
    SESSION_GROUPS+=("$STARTED")
}

# Last started, first ended, so that none of them waits on a bus or server already gone; whatever does not
# end on SIGTERM within 3 s is killed, and named.
session_cleanup() {
    local index group
    # The game first: a screen reader that still sees it on the bus takes its time to end.
    if [[ -n "${GAME_PID:-}" ]]; then
        kill "$GAME_PID" 2>/dev/null || true
        for _ in $(seq 40); do
            kill -0 "$GAME_PID" 2>/dev/null || break
            sleep 0.05
        done
    fi
    for ((index = ${#SESSION_GROUPS[@]} - 1; index >= 0; index--)); do
        group=${SESSION_GROUPS[index]}
        kill -TERM -- "-$group" 2>/dev/null || continue
        for _ in $(seq 60); do
            pgrep -g "$group" >/dev/null 2>&1 || break
            sleep 0.05
        done
        if pgrep -g "$group" >/dev/null 2>&1; then
            echo "note: killed, as SIGTERM did not end it: $(pgrep -a -g "$group" | tr '\n' ';')" >&2
            kill -KILL -- "-$group" 2>/dev/null || true
        fi
    done
    cleanup
}
trap session_cleanup EXIT

# wait_for WHAT SECONDS COMMAND...: until COMMAND succeeds, or fail naming WHAT.
wait_for() {
    local what=$1 seconds=$2
    shift 2
    for _ in $(seq $((seconds * 20))); do
        "$@" && return 0
        sleep 0.05
    done
    fail "$what within $seconds s"
}

start_openbox() {
    in_group "$WORK_DIR/openbox.log" openbox --sm-disable
    wait_for "openbox did not start: $(cat "$WORK_DIR/openbox.log")" 10 \
        eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
}

# A bus of the run's own, which starts the services it knows of with the display set.
start_session_bus() {
    in_group "$WORK_DIR/session-bus.log" dbus-daemon --session --nofork --nopidfile \
        --print-address=1 --address="unix:path=$WORK_DIR/session-bus"
    wait_for "no session bus: $(cat "$WORK_DIR/session-bus.log")" 10 test -S "$WORK_DIR/session-bus"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK_DIR/session-bus"
}

# The accessibility bus, as a desktop starts it at login; its address is on the root window once it is up.
start_accessibility_bus() {
    local launcher=/usr/libexec/at-spi-bus-launcher
    [[ -x "$launcher" ]] || fail "$launcher is missing: scripts/install-deps.sh test installs at-spi2-core"
    in_group "$WORK_DIR/at-spi.log" "$launcher" --launch-immediately
    wait_for "no accessibility bus: $(cat "$WORK_DIR/at-spi.log")" 10 \
        eval 'xprop -root AT_SPI_BUS 2>/dev/null | grep -q unix:'
}

# speech-dispatcher with one output module, the generic one, whose synthesis is to append the text to
# SPEECH_FILE, one utterance a line, and once it has "spoken" to WHOLE_FILE; the sound goes to ALSA's
# null device.
start_speech() {
    local config="$WORK_DIR/speech-dispatcher"
    mkdir -p "$config/modules" "$WORK_DIR/speech-logs"
    : >"$SPEECH_FILE"
    : >"$WHOLE_FILE"
    : >"$VOICES_FILE"
    cat >"$config/speechd.conf" <<EOF
LogDir "$WORK_DIR/speech-logs"
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "capture" "sd_generic" "capture.conf"
DefaultModule capture
EOF
    # The module recodes the text for the language it is asked for, unless the language says UTF-8: Orca
    # asks for its locale's, "ru-ru" in Russian (which the module takes as "ru"); Orca 43 asks for "C" in
    # the C locale, Orca 48 for "c". Each is declared UTF8, the same character set by another name, so that
    # the module does recode, into a copy of its own: speech-dispatcher 0.12 (Debian 13) frees a character's
    # or a key's text as soon as it has handed it over, and the module spoke what was left there (Orca 48
    # speaks a cell named by one digit, «7», as a character).
    {
        # The module fills in the first $DATA only. The backslashes are the configuration's own, which echo keeps.
        # shellcheck disable=SC2028
        echo "GenericExecuteSynth \"text=\\'\$DATA\\'; printf '%s %s %s\\\\n' '\$LANGUAGE' '\$VOICE' \\\"\$text\\\" >> '$VOICES_FILE';" \
            "printf '%s\\\\n' \\\"\$text\\\" | tee -a '$SPEECH_FILE' | { sleep $WHOLE_SECONDS; cat >> '$WHOLE_FILE'; }\""
        local language
        for language in en en-us en-gb ru C c; do
            echo "GenericLanguage \"$language\" \"$language\" \"UTF8\""
            echo "AddVoice \"$language\" \"MALE1\" \"$language\""
        done
    } >"$config/modules/capture.conf"
    in_group "$WORK_DIR/speech-dispatcher.log" env LC_ALL=C.UTF-8 \
        speech-dispatcher --run-single --timeout 0 --config-dir "$config" --log-dir "$WORK_DIR/speech-logs"
    wait_for "speech-dispatcher did not start: $(cat "$WORK_DIR/speech-dispatcher.log" "$WORK_DIR"/speech-logs/* 2>/dev/null)" \
        10 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock"
}

# start_orca [VARIABLE=VALUE...]: Orca with settings of its own and their defaults, in the environment given
# (its locale, say); it is up once it has said so. Orca allows one instance a user and ends any other at
# start: each run's Orca has process and mount namespaces of its own, with a /proc of its own, where it sees
# no other Orca and no other sees it (as root directly, otherwise through a user namespace mapping the user
# to itself). The root's propagation is left as it is, which a chroot cannot change; /proc alone is made
# private before the new one covers it, so nothing reaches the outer /proc.
start_orca() {
    local debug=() isolate=(unshare --mount --propagation unchanged --pid --fork --)
    [[ -n "${DIVAVADI_ORCA_DEBUG:-}" ]] && debug=(--debug-file="$DIVAVADI_ORCA_DEBUG")
    # A user mapped to itself has the namespace's capabilities only until its first exec, and the shell inside
    # must still mount /proc: --keep-caps hands them on (they reach nothing outside the namespaces).
    [[ $(id -u) -eq 0 ]] ||
        isolate=(unshare --map-current-user --keep-caps --mount --propagation unchanged --pid --fork --)
    # The shell is the namespace's first process, which no SIGTERM from outside reaches; Orca is its child.
    local inside='mount --make-private /proc && mount -t proc proc /proc || exit 1; "$@" & wait $!'
    # A machine may refuse them (no user namespaces, or none that may mount a /proc): not the game's fault,
    # so the run is skipped with the reason, never failed and never passed unseen.
    if ! "${isolate[@]}" sh -c "$inside" sh true 2>/dev/null; then
        echo "SKIP: this machine refuses the namespaces Orca runs in (process and mount namespaces with a /proc of their own$([[ $(id -u) -eq 0 ]] || echo ', in a user namespace')): $("${isolate[@]}" sh -c "$inside" sh true 2>&1 | tr '\n' ' ')" >&2
        exit "$SKIP_CODE"
    fi
    in_group "$WORK_DIR/orca.log" env "$@" "${isolate[@]}" \
        sh -c "$inside" sh orca --user-prefs "$WORK_DIR/orca" "${debug[@]}"
    # Its first words, «Screen reader on.» in the language of its locale.
    wait_for "Orca did not speak: $(cat "$WORK_DIR/orca.log")" 20 test -s "$SPEECH_FILE"
}

# build_russian_locale: ru_RU.UTF-8 built into the run's folder, and RUSSIAN set to the environment of a
# player of this game, for env: LANG=ru_RU.UTF-8 with LOCPATH naming that folder, and none of the caller's
# variables that would override it. A machine need not have the locale generated, and the run changes
# nothing outside its folder.
build_russian_locale() {
    local folder="$WORK_DIR/locales"
    if ! command -v localedef >/dev/null || [[ ! -f /usr/share/i18n/locales/ru_RU ]]; then
        fail "no localedef or no ru_RU source: scripts/install-deps.sh test installs locales"
    fi
    mkdir -p "$folder"
    localedef -i ru_RU -f UTF-8 "$folder/ru_RU.UTF-8" >"$WORK_DIR/localedef.log" 2>&1 ||
        fail "localedef could not build ru_RU.UTF-8: $(cat "$WORK_DIR/localedef.log")"
    RUSSIAN=(LOCPATH="$folder" LANG=ru_RU.UTF-8 LC_ALL= LC_CTYPE= LC_MESSAGES= LANGUAGE=)
}
