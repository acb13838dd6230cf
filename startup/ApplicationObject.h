// The application object, made only where a display can be opened; otherwise one line on stderr.
#pragma once

#include "CommandLine.h"

#include <QApplication>

#include <memory>

namespace divavadi {

// Exit code when no window system can be reached.
inline constexpr int NoDisplayExitCode = 1;

// The application object, given the command line's words for Qt (QtArguments.h), on the platform of
// Platform.h; null, after one line on stderr naming Qt's own cause, when no display can be opened: no
// platform is named and no display given, the platform plugin fails to start (which Qt itself answers
// with abort() and a core dump), or it starts without a screen. When Qt cannot start a thread it needs
// meanwhile, the game ends with one line (DrawingThread.h). The messages Qt gives meanwhile are held
// and passed on once it exists. argc and argv, from which COMMAND_LINE was read, lose the options
// Qt takes, as with Qt's own constructor.
std::unique_ptr<QApplication> openApplication(const CommandLine& commandLine, int& argc, char* argv[]);

}  // namespace divavadi
