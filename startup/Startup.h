// The application object, made only where a display can be opened; otherwise one line on stderr.
#pragma once

#include <QApplication>

#include <memory>

namespace divavadi {

// Exit code when no window system can be reached (and, the same, when no thread can be started).
inline constexpr int NoDisplayExitCode = 1;

// The application object, on the platform of Platform.h; null, after one line on stderr naming
// Qt's own cause, when no display can be opened: no platform is named and no display given, the
// platform plugin fails to start (which Qt itself answers with abort() and a core dump), or it
// starts without a screen; null too, after one line, when Qt cannot start a thread it needs
// (DrawingThread.h). The messages Qt gives meanwhile are held and passed on once it exists.
// Then the termination signals end its event loop (TerminationSignals.h), and the C library's
// character set is UTF-8 (Locale.h). argc and argv lose the options Qt takes, as with Qt's own
// constructor.
std::unique_ptr<QApplication> openApplication(int& argc, char* argv[]);

}  // namespace divavadi
