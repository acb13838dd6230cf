// The window system the game starts on: the user's choice, else the one whose display it is given.
#include "Platform.h"

#include <cstdlib>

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

}  // namespace

bool choosePlatform(const CommandLine& commandLine, QtArguments& arguments)
{
    const bool platformNamed = isSet("QT_QPA_PLATFORM") || commandLine.value("platform").has_value();
    const bool xDisplay = isSet("DISPLAY") || commandLine.value("display").has_value();
    const bool displayGiven = platformNamed || xDisplay || isSet("WAYLAND_DISPLAY");
    if (!platformNamed && displayGiven && arguments.argc() > 0) {
        arguments.putFirst(platformOption, xDisplay ? xcbPlatform : waylandPlatform);
    }
    return displayGiven;
}

}  // namespace divavadi
