// The X visual asked for with -visual, checked against the screen before any window is made on it.
#include "XVisual.h"

#include "QtOptions.h"

#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

namespace divavadi {

namespace {

// The screen number of an X display name (":0.1" is screen 1), as libxcb reads it.
int screenOf(const QByteArray& display)
{
    // An empty name stands for the display in DISPLAY, which may itself be unset; the null test
    // below then settles on screen 0 without parsing.
    const char* name = display.isEmpty() ? std::getenv("DISPLAY") : display.constData();
    char* host = nullptr;
    int number = 0;
    int screen = 0;
    if (name == nullptr || xcb_parse_display(name, &host, &number, &screen) == 0) {
        screen = 0;
    }
    // The parser allocates the host name for its caller to free; where nothing was parsed it is
    // still null, which free() accepts.
    std::free(host);
    return screen;
}

bool hasVisual(const xcb_screen_t* screen, unsigned id)
{
    // X groups the visuals of a screen by depth, so an id can be ruled out only after the list of
    // each depth has been walked.
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem != 0; xcb_depth_next(&depth)) {
        for (auto type = xcb_depth_visuals_iterator(depth.data); type.rem != 0; xcb_visualtype_next(&type)) {
            if (type.data->visual_id == id) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::optional<VisualRequest> requestedVisual(const CommandLine& commandLine)
{
    const std::optional<unsigned> id = readVisualId(commandLine.value("visual").value_or(QByteArray()));
    if (!id) {
        return std::nullopt;
    }
    return VisualRequest {*id, commandLine.value("display").value_or(QByteArray())};
}

bool screenHasVisual(const VisualRequest& request)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Without an X11 connection to ask, there is nothing to check the id against, and start-up
    // goes on.
    if (x11 == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return true;
    }
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    int number = screenOf(request.display);
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem != 0; xcb_screen_next(&screen)) {
        // Counts down to the wanted screen: for ":0.1" the first root compares 1 and leaves 0, and
        // the second matches. A number past the last root falls through to the message.
        if (number-- == 0) {
            if (hasVisual(screen.data, request.id)) {
                return true;
            }
            break;
        }
    }
    std::fprintf(stderr,
        "divavadi: the screen has no visual 0x%x, asked for with -visual; 'xdpyinfo' lists those it has\n",
        request.id);
    std::fflush(stderr);
    return false;
}

}  // namespace divavadi
