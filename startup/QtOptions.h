// The options the application object reads from the command line for itself.
#pragma once

#include <cstring>

namespace divavadi {

// QGuiApplication's platform, window and style options, those of its X11 plugin and of QApplication,
// named without their dash. Qt takes each with one dash or two, and its value as the next argument.
inline constexpr const char* QtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme",
    "plugin", "display", "geometry", "qwindowgeometry", "title", "qwindowtitle", "icon", "qwindowicon",
    "name", "visual", "session", "style", "stylesheet", "qmljsdebugger"};
inline constexpr const char* QtFlags[]
    = {"reverse", "testability", "widgetcount", "sync", "nograb", "dograb"};

// Whether NAME, without its dashes, is one of QtOptionsWithValue.
inline bool isQtOptionWithValue(const char* name, std::size_t length)
{
    for (const char* option : QtOptionsWithValue) {
        if (std::strlen(option) == length && std::strncmp(option, name, length) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace divavadi
