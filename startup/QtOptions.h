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

// The options whose value names a file Qt reads whole before the first window (a style sheet, the windows'
// icon), and the most bytes such a file may have. Qt waits for good in opening a pipe, reads a device such as
// /dev/zero without end, and holds some hundred times a style sheet's size while it parses it (a 9.6 MB one
// took 966 MB and showed no window in 12 s): the largest style sheets written by hand are some tens of
// kilobytes, and an icon of 1024 x 1024 pixels, the largest a desktop shows, a few megabytes.
struct QtFileOption {
    const char* name;
    long long mostBytes;
};
inline constexpr long long MostStyleSheetBytes = 1LL << 20;
inline constexpr long long MostIconBytes = 8LL << 20;
#ifdef Q_OS_WIN
inline constexpr QtFileOption QtFileOptions[]
    = {{"qwindowicon", MostIconBytes}, {"stylesheet", MostStyleSheetBytes}};
#else
inline constexpr QtFileOption QtFileOptions[]
    = {{"icon", MostIconBytes}, {"qwindowicon", MostIconBytes}, {"stylesheet", MostStyleSheetBytes}};
#endif

// A -visual id as Qt's X11 plugin reads it: a C integer, 0x21 and 041 included; nothing when it is none.
inline std::optional<unsigned> readVisualId(const QByteArray& value)
{
    bool ok = false;
    const unsigned id = value.toUInt(&ok, 0);
    return ok ? std::optional<unsigned>(id) : std::nullopt;
}

}  // namespace divavadi
