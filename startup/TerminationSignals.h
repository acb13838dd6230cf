// Termination signals: SIGTERM, SIGINT and SIGHUP close the windows and end the game with 128 + the signal.
#pragma once

namespace divavadi {

// How long the first signal waits for the event loop to close the windows before it ends the
// process with its default action.
inline constexpr unsigned TerminationGraceSeconds = 2;

// Once the application object exists. The first signal ends every event loop, rejecting any
// modal dialog first (a native dialog runs its toolkit's own loop, which only its closing ends),
// and the windows are then destroyed as on a normal close; exec() returns 128 + that signal's
// number, whatever signals follow. Where the loop cannot be reached, the signal's default action
// ends the process: when a second signal comes before the loop has taken the first, or when the
// process still runs TerminationGraceSeconds after the first. A signal ignored at start (nohup)
// stays ignored.
void quitOnTerminationSignals();

}  // namespace divavadi
