// The argument list the application object is given, and what Qt leaves of it given back as it was typed.
#pragma once

#include "CommandLine.h"

#include <vector>

namespace divavadi {

class QtArguments {
public:
    // The command line's words for Qt (CommandLine::forQt).
    explicit QtArguments(const CommandLine& commandLine);
    QtArguments(const QtArguments&) = delete;
    QtArguments& operator=(const QtArguments&) = delete;

    // OPTION and VALUE, which live as long as the program, put first after the program's name.
    void putFirst(char* option, char* value);

    // For the application object, which keeps both and removes the options it takes.
    int& argc() { return count_; }
    char** argv() { return arguments_.data(); }

    // Puts the arguments the application object left into the caller's argument list, each as the
    // caller gave it: an option split in two is given back whole if Qt left either part.
    void giveBack(int& argc, char* argv[]) const;

private:
    int count_ = 0;
    std::vector<char*> arguments_;
    // arguments_ before Qt takes from it, and for each the caller's argument it comes from; -1 for those
    // put first.
    std::vector<char*> prepared_;
    std::vector<int> origins_;
};

}  // namespace divavadi
