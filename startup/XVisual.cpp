// The X visual asked for with -visual, checked against the screen before any window is made on it.
#include "XVisual.h"

#include "QtOptions.h"

#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace divavadi {

namespace {

// The screen number of an X display name (":0.1" is screen 1), as libxcb reads it.
int screenOf(const QByteArray& display)
{
    const char* name = display.isEmpty() ? std::getenv("DISPLAY") : display.constData();
    char* host = nullptr;
    int number = 0;
    int screen = 0;
    if (name == nullptr || xcb_parse_display(name, &host, &number, &screen) == 0) {
        screen = 0;
    }
    std::free(host);
    return screen;
}

bool hasVisual(const xcb_screen_t* screen, unsigned id)
{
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

std::optional<VisualRequest> requestedVisual(int argc, const char* const argv[])
{
    std::optional<VisualRequest> request;
    QByteArray display;
    QByteArray visual;
    bool visualGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '-') {
            continue;
        }
        const char* name = argument + (argument[1] == '-' ? 2 : 1);
        const char* equals = std::strchr(name, '=');
        const std::size_t length
            = equals != nullptr ? static_cast<std::size_t>(equals - name) : std::strlen(name);
        if (!isQtOptionWithValue(name, length)) {
            continue;
        }
        const char* value = nullptr;
        if (equals != nullptr) {
            value = equals + 1;
        } else if (i + 1 < argc) {
            value = argv[++i];
        } else {
            break;
        }
        const QByteArray option(name, static_cast<qsizetype>(length));
        if (option == "visual") {
            visual = value;
            visualGiven = true;
        } else if (option == "display") {
            display = value;
        }
    }
    bool ok = false;
    const unsigned id = visual.toUInt(&ok, 0);
    if (visualGiven && ok) {
        request = VisualRequest {id, display};
    }
    return request;
}

bool screenHasVisual(const VisualRequest& request)
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) {
        return true;
    }
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    int number = screenOf(request.display);
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem != 0; xcb_screen_next(&screen)) {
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
