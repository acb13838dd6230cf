// The window system the game starts on: the user's choice, else the one whose display it is given.
#include "Platform.h"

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

bool isAdded(const char* argument)
{
    return argument == platformOption || argument == xcbPlatform || argument == waylandPlatform;
}

}  // namespace

PlatformArguments::PlatformArguments(int argc, char* argv[])
{
    bool platformNamed = isSet("QT_QPA_PLATFORM");
    bool xDisplay = isSet("DISPLAY");
    for (int i = 1; i + 1 < argc; ++i) {
        if (isOption(argv[i], "-platform")) {
            platformNamed = true;
            ++i;
        } else if (isOption(argv[i], "-display")) {
            xDisplay = true;
            ++i;
        }
    }
    const bool waylandDisplay = isSet("WAYLAND_DISPLAY");
    displayGiven_ = platformNamed || xDisplay || waylandDisplay;

    arguments_.assign(argv, argv + argc);
    if (!platformNamed && displayGiven_ && argc > 0) {
        char* platform = xDisplay ? xcbPlatform : waylandPlatform;
        arguments_.insert(arguments_.begin() + 1, {platformOption, platform});
    }
    count_ = static_cast<int>(arguments_.size());
    arguments_.push_back(nullptr);
}

void PlatformArguments::giveBack(int& argc, char* argv[]) const
{
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        if (!isAdded(arguments_[i])) {
            argv[kept++] = arguments_[i];
        }
    }
    argv[kept] = nullptr;
    argc = kept;
}

}  // namespace divavadi
