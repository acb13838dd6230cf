// The resolution the desktop asks programs to draw at, read before the application object: X11's Xft.dpi,
// Windows's DPI setting.
#pragma once

#include "CommandLine.h"

#include <QByteArray>

#include <optional>

namespace divavadi {

// What the desktop sets, and the name a line shows it by.
struct DesktopDpi {
    const char* name;
    QByteArray value;
};

// The desktop's resolution that Qt will scale the windows by, as the window system gives it: on X11,
// the resource Xft.dpi of the display and screen Qt's X11 plugin will open (-display or DISPLAY), when
// that plugin is the one chosen (Platform.h); on Windows, the primary screen's DPI. Nothing where the
// desktop sets none, or the display cannot be opened (Qt then says why).
std::optional<DesktopDpi> desktopDpi(const CommandLine& commandLine);

}  // namespace divavadi
