// The resolution the desktop asks programs to draw at, read before the application object: X11's Xft.dpi,
// Windows's DPI setting.
#include "DesktopDpi.h"

#include <QList>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#endif

namespace divavadi {

#ifdef Q_OS_WIN

std::optional<DesktopDpi> desktopDpi(const CommandLine& /*commandLine*/)
{
    // Qt makes the process aware of each screen's DPI; until it has, Windows tells any program 96.
    // The thread alone is made aware for the question, and left as it was.
    const DPI_AWARENESS_CONTEXT before
        = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const UINT dpi = GetDpiForSystem();
    if (before != nullptr) {
        SetThreadDpiAwarenessContext(before);
    }
    return DesktopDpi {"the Windows DPI setting", QByteArray::number(dpi)};
}

#else

namespace {

// The platform and the display as the application object will read them: the command line over the
// environment; no platform named and a display given is X11 (Platform.h).
bool readOptions(const CommandLine& commandLine, QByteArray& platform, QByteArray& display)
{
    platform = commandLine.value("platform").value_or(qgetenv("QT_QPA_PLATFORM"));
    display = commandLine.value("display").value_or(qgetenv("DISPLAY"));
    // The first plugin of a list ("xcb;wayland") is tried first, with its options after a colon.
    const QByteArray first = platform.split(';').first().split(':').first();
    return !display.isEmpty() && (platform.isEmpty() || first == "xcb");
}

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// libxcb writes a server's refusal to stderr itself: Qt's own attempt will say it, once.
xcb_connection_t* connectQuietly(const char* display, int* screen)
{
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) {
        dup2(null, STDERR_FILENO);
    }
    xcb_connection_t* connection = xcb_connect(display, screen);
    if (saved >= 0 && null >= 0) {
        dup2(saved, STDERR_FILENO);
    }
    for (const int descriptor : {saved, null}) {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    return connection;
}

// The resource database xrdb sets on the screen's root window, as Qt's X11 plugin reads it.
QByteArray resources(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screen.rem != 0; xcb_screen_next(&screen)) {
        if (number-- == 0) {
            const xcb_get_property_cookie_t cookie = xcb_get_property(
                connection, 0, screen.data->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1U << 22);
            const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
                xcb_get_property_reply(connection, cookie, nullptr), &std::free);
            if (!reply) {
                return {};
            }
            return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                xcb_get_property_value_length(reply.get()));
        }
    }
    return {};
}

template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// Qt's X11 plugin makes a screen of each active monitor RandR 1.5 lists on each root window, named by the
// monitor's name. Before 1.5 it names them otherwise: nothing is told then.
QStringList monitorNames(xcb_connection_t* connection)
{
    const ReplyPointer<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr),
        &std::free);
    if (!version || version->major_version < 1
        || (version->major_version == 1 && version->minor_version < 5)) {
        return {};
    }
    QStringList names;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (; screen.rem != 0; xcb_screen_next(&screen)) {
        const ReplyPointer<xcb_randr_get_monitors_reply_t> monitors(
            xcb_randr_get_monitors_reply(
                connection, xcb_randr_get_monitors(connection, screen.data->root, 1), nullptr),
            &std::free);
        if (!monitors) {
            return {};
        }
        xcb_randr_monitor_info_iterator_t monitor = xcb_randr_get_monitors_monitors_iterator(monitors.get());
        for (; monitor.rem != 0; xcb_randr_monitor_info_next(&monitor)) {
            const ReplyPointer<xcb_get_atom_name_reply_t> name(
                xcb_get_atom_name_reply(
                    connection, xcb_get_atom_name(connection, monitor.data->name), nullptr),
                &std::free);
            if (!name) {
                return {};
            }
            names << QString::fromLatin1(
                xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
        }
    }
    return names;
}

}  // namespace

std::optional<DesktopDpi> desktopDpi(const CommandLine& commandLine)
{
    QByteArray platform;
    QByteArray display;
    if (!readOptions(commandLine, platform, display)) {
        return std::nullopt;
    }
    int screen = 0;
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(
        connectQuietly(display.constData(), &screen));
    if (xcb_connection_has_error(connection.get()) != 0) {
        return std::nullopt;
    }
    // Qt takes the lines that start with exactly this, tab included, as xrdb writes them; the last wins.
    const QByteArray key("Xft.dpi:\t");
    std::optional<DesktopDpi> found;
    for (const QByteArray& line : resources(connection.get(), screen).split('\n')) {
        if (line.startsWith(key)) {
            found = DesktopDpi {"Xft.dpi", line.mid(key.size())};
        }
    }
    if (found) {
        found->screens = monitorNames(connection.get());
    }
    return found;
}

#endif

}  // namespace divavadi
