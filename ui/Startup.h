// Start-up guards: a missing display reported in one line, and termination signals ending the event loop.
#pragma once

#include <QApplication>

#include <memory>

namespace divavadi {

// Exit code when no window system can be reached.
inline constexpr int NoDisplayExitCode = 1;

// The application object; null, after one line on stderr, when no display can be opened:
// nothing asks for a platform and neither DISPLAY nor WAYLAND_DISPLAY is set, or the platform
// plugin fails to start (which Qt itself answers with abort() and a core dump).
// Once it exists, SIGTERM, SIGINT and SIGHUP end the event loop with 128 + the signal number,
// so the windows are destroyed as on a normal close; a signal ignored at start (nohup) stays so.
std::unique_ptr<QApplication> openApplication(int& argc, char* argv[]);

// Gives the application its icon once `mainWindow` has drawn its first frame: decoding the icon and
// handing every size of it to the window system would otherwise delay that frame by about a tenth.
void setIconAfterFirstFrame(QWidget& mainWindow);

}  // namespace divavadi
