// The argument list the application object is given, and what Qt leaves of it given back as it was typed.
#include "QtArguments.h"

#include <algorithm>

namespace divavadi {

QtArguments::QtArguments(const CommandLine& commandLine)
{
    for (const QtWord& word : commandLine.forQt()) {
        prepared_.push_back(word.text);
        origins_.push_back(word.origin);
    }
    count_ = static_cast<int>(prepared_.size());
    arguments_ = prepared_;
    arguments_.push_back(nullptr);
}

void QtArguments::putFirst(char* option, char* value)
{
    const auto at = std::min<std::size_t>(1, prepared_.size());
    prepared_.insert(prepared_.begin() + static_cast<std::ptrdiff_t>(at), {option, value});
    origins_.insert(origins_.begin() + static_cast<std::ptrdiff_t>(at), {-1, -1});
    count_ = static_cast<int>(prepared_.size());
    arguments_ = prepared_;
    arguments_.push_back(nullptr);
}

void QtArguments::giveBack(int& argc, char* argv[]) const
{
    // The caller's own pointers, by origin: the list Qt was given may hold split halves.
    std::vector<char*> given(static_cast<std::size_t>(std::max(argc, 0)));
    std::copy(argv, argv + given.size(), given.begin());
    // Qt removes what it takes and keeps the order of the rest.
    int kept = 0;
    int last = -1;
    for (int i = 0; i < count_; ++i) {
        const auto found
            = std::find(prepared_.begin(), prepared_.end(), arguments_[static_cast<std::size_t>(i)]);
        if (found == prepared_.end()) {
            continue;
        }
        const int origin = origins_[static_cast<std::size_t>(found - prepared_.begin())];
        if (origin >= 0 && origin != last && origin < static_cast<int>(given.size())) {
            argv[kept++] = given[static_cast<std::size_t>(origin)];
            last = origin;
        }
    }
    argv[kept] = nullptr;
    argc = kept;
}

}  // namespace divavadi
