// The resolution the desktop asks programs to draw at, read before the application object: X11's Xft.dpi,
// Windows's DPI setting.
#pragma once

#include "CommandLine.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace divavadi {

// What the desktop sets, and the name a line shows it by; and the names of the screens Qt will make
// there, in no particular order, empty where they cannot be told (QT_SCREEN_SCALE_FACTORS then never
// takes the desktop's place).
struct DesktopDpi {
    const char* name;
    QByteArray value;
    QStringList screens = {};
};

// The desktop's resolution that Qt will scale the windows by, as the window system gives it: on X11,
// the resource Xft.dpi of the display and screen Qt's X11 plugin will open (-display or DISPLAY), when
// that plugin is the one chosen (Platform.h), with the RandR monitors of every screen of that display,
// which Qt's X11 plugin makes its screens of and names them by; on Windows, the primary screen's DPI.
// Nothing where the desktop sets none, or the display cannot be opened (Qt then says why).
std::optional<DesktopDpi> desktopDpi(const CommandLine& commandLine);

}  // namespace divavadi
