// What the command line asks for before any display: --help and --version answered, a refusal shown.
#pragma once

#include "CommandLine.h"

#include <optional>

namespace divavadi {

// Prints the help or the version on stdout, or the refusal in one line on stderr, and returns the exit code
// then (0, or UsageExitCode); nothing when the game is to start. On Windows, where a windowed program has no
// console of its own, the text goes to the standard stream the program was given, else to the console of
// the program that started it, else into a message box.
std::optional<int> answerCommandLine(const CommandLine& commandLine);

}  // namespace divavadi
