// The application object, made only where a display can be opened; otherwise one line on stderr.
#pragma once

#include <QApplication>

#include <memory>

namespace divavadi {

// Exit code when no window system can be reached.
inline constexpr int NoDisplayExitCode = 1;

// The application object; null, after one line on stderr, when no display can be opened:
// nothing asks for a platform and neither DISPLAY nor WAYLAND_DISPLAY is set, or the platform
// plugin fails to start (which Qt itself answers with abort() and a core dump).
// Once it exists, the termination signals end its event loop (TerminationSignals.h).
std::unique_ptr<QApplication> openApplication(int& argc, char* argv[]);

}  // namespace divavadi
