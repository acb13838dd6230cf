// The window system the game starts on: the user's choice, else the one whose display it is given.
#include "Platform.h"

#include "QtOptions.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace divavadi {

namespace {

char platformOption[] = "-platform";
char xcbPlatform[] = "xcb";
char waylandPlatform[] = "wayland";

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt takes its options with one dash or two, each followed by its value.
bool isOption(const char* argument, const char* name)
{
    if (argument[0] == '-' && argument[1] == '-') {
        ++argument;
    }
    return std::strcmp(argument, name) == 0;
}

// "-name" or "--name", one of Qt's options with a value, given without it.
bool isBareQtOptionWithValue(const char* argument)
{
    if (argument[0] != '-') {
        return false;
    }
    const char* name = argument + (argument[1] == '-' ? 2 : 1);
    return isQtOptionWithValue(name, std::strlen(name));
}

// Where "-name=value" or "--name=value" names one of Qt's options with a value, the position of its '='.
const char* equalsOfQtOption(const char* argument)
{
    if (argument[0] != '-') {
        return nullptr;
    }
    const char* name = argument + (argument[1] == '-' ? 2 : 1);
    const char* equals = std::strchr(name, '=');
    if (equals == nullptr || !isQtOptionWithValue(name, static_cast<std::size_t>(equals - name))) {
        return nullptr;
    }
    return equals;
}

}  // namespace

PlatformArguments::PlatformArguments(int argc, char* argv[])
{
    given_.assign(argv, argv + std::max(argc, 0));
    for (int i = 0; i < argc; ++i) {
        const char* equals = i > 0 ? equalsOfQtOption(argv[i]) : nullptr;
        if (equals == nullptr) {
            arguments_.push_back(argv[i]);
            origins_.push_back(i);
            // The value of "-title -display=:7" is "-display=:7", as Qt reads it.
            if (i > 0 && isBareQtOptionWithValue(argv[i]) && i + 1 < argc) {
                ++i;
                arguments_.push_back(argv[i]);
                origins_.push_back(i);
            }
            continue;
        }
        const char* name = argv[i] + (argv[i][1] == '-' ? 2 : 1);
        std::string& option = parts_.emplace_back("-");
        option.append(name, equals);
        std::string& value = parts_.emplace_back(equals + 1);
        arguments_.insert(arguments_.end(), {option.data(), value.data()});
        origins_.insert(origins_.end(), {i, i});
    }

    bool platformNamed = isSet("QT_QPA_PLATFORM");
    bool xDisplay = isSet("DISPLAY");
    for (std::size_t i = 1; i + 1 < arguments_.size(); ++i) {
        if (isOption(arguments_[i], "-platform")) {
            platformNamed = true;
            ++i;
        } else if (isOption(arguments_[i], "-display")) {
            xDisplay = true;
            ++i;
        }
    }
    const bool waylandDisplay = isSet("WAYLAND_DISPLAY");
    displayGiven_ = platformNamed || xDisplay || waylandDisplay;

    if (!platformNamed && displayGiven_ && argc > 0) {
        char* platform = xDisplay ? xcbPlatform : waylandPlatform;
        arguments_.insert(arguments_.begin() + 1, {platformOption, platform});
        origins_.insert(origins_.begin() + 1, {-1, -1});
    }
    count_ = static_cast<int>(arguments_.size());
    prepared_ = arguments_;
    arguments_.push_back(nullptr);
}

void PlatformArguments::giveBack(int& argc, char* argv[]) const
{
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
        if (origin >= 0 && origin != last) {
            argv[kept++] = given_[static_cast<std::size_t>(origin)];
            last = origin;
        }
    }
    argv[kept] = nullptr;
    argc = kept;
}

}  // namespace divavadi
