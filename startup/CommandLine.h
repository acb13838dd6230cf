// The command line, read before the application object is made: --help, --version, and options refused.
#pragma once

#include <optional>

namespace divavadi {

// Exit code for a command line the game does not understand.
inline constexpr int UsageExitCode = 2;

// Answers --help and --version on stdout, and an unknown option or argument, a Qt option with an empty
// value or a -visual id that is no number with one line on stderr, all without a display; returns the
// exit code then. Returns nothing when the game is to start: Qt's own options (-platform, -display,
// -style, ...), in any of their spellings, are left in argv for the application object to take.
std::optional<int> answerCommandLine(int argc, const char* const argv[]);

}  // namespace divavadi
