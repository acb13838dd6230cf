// Termination signals: SIGTERM, SIGINT and SIGHUP end the event loop with 128 + the signal number.
#pragma once

namespace divavadi {

// Once the application object exists: the windows are then destroyed as on a normal close.
// A signal ignored at start (nohup) stays ignored.
void quitOnTerminationSignals();

}  // namespace divavadi
