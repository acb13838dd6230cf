// The options the application object reads from the command line for itself, on each platform.
#pragma once

#include <QByteArray>

#include <optional>

namespace divavadi {

// QGuiApplication's platform, window and style options and QApplication's, named without their dash. Qt
// takes each with one dash or two, and its value as the next argument. On Windows, Qt reads -geometry,
// -title and -icon only for its X11 plugin, which is not there, nor the X11 plugin's own -display, -name,
// -visual, -sync, -nograb and -dograb.
#ifdef Q_OS_WIN
inline constexpr const char* QtOptionsWithValue[]
    = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowtitle",
        "qwindowicon", "session", "style", "stylesheet", "qmljsdebugger"};
inline constexpr const char* QtFlags[] = {"reverse", "testability", "widgetcount"};
#else
inline constexpr const char* QtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme",
    "plugin", "display", "geometry", "qwindowgeometry", "title", "qwindowtitle", "icon", "qwindowicon",
    "name", "visual", "session", "style", "stylesheet", "qmljsdebugger"};
inline constexpr const char* QtFlags[]
    = {"reverse", "testability", "widgetcount", "sync", "nograb", "dograb"};
#endif

// A -visual id as Qt's X11 plugin reads it: a C integer, 0x21 and 041 included; nothing when it is none.
inline std::optional<unsigned> readVisualId(const QByteArray& value)
{
    bool ok = false;
    const unsigned id = value.toUInt(&ok, 0);
    return ok ? std::optional<unsigned>(id) : std::nullopt;
}

}  // namespace divavadi
