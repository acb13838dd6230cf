// The window system the game starts on: the user's choice, else the one whose display it is given.
#pragma once

#include "CommandLine.h"
#include "QtArguments.h"

namespace divavadi {

// Where the user names no platform (QT_QPA_PLATFORM, -platform NAME), puts "-platform xcb" first into the
// application object's arguments when an X display is given (DISPLAY, -display NAME) and "-platform
// wayland" when only a Wayland display is (WAYLAND_DISPLAY). On a Wayland session with XWayland, Qt would
// take its Wayland plugin, which has no bell and cannot place windows. Returns false when no platform is
// named and no display given: Qt could only fail.
bool choosePlatform(const CommandLine& commandLine, QtArguments& arguments);

}  // namespace divavadi
