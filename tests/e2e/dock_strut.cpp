// A desktop panel for the window-manager tests: dock windows that reserve strips of the screen's edges
// (_NET_WM_STRUT and _NET_WM_STRUT_PARTIAL), from which the window manager computes the work area.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Strip {
    int strut[12] = {};  // left, right, top, bottom, then the start and end of each along its edge
    int x = 0, y = 0, width = 1, height = 1;
};

// "left:200" or "top:100": a strip of that thickness along that edge of a screen WIDTH x HEIGHT.
bool parse(const char* argument, int width, int height, Strip& strip)
{
    const char* colon = std::strchr(argument, ':');
    if (colon == nullptr) {
        return false;
    }
    const std::string edge(argument, colon);
    const int size = std::atoi(colon + 1);
    if (size <= 0) {
        return false;
    }
    if (edge == "left") {
        strip.strut[0] = size;
        strip.strut[5] = height - 1;
        strip.width = size;
        strip.height = height;
    } else if (edge == "top") {
        strip.strut[2] = size;
        strip.strut[9] = width - 1;
        strip.width = width;
        strip.height = size;
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: dock_strut left:PIXELS|top:PIXELS...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "dock_strut: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    const Atom strut = XInternAtom(display, "_NET_WM_STRUT", False);
    const Atom partial = XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False);

    for (int i = 1; i < argc; ++i) {
        Strip strip;
        if (!parse(argv[i], width, height, strip)) {
            std::fprintf(stderr, "dock_strut: '%s' is not left:PIXELS or top:PIXELS\n", argv[i]);
            return 2;
        }
        const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), strip.x, strip.y,
            static_cast<unsigned>(strip.width), static_cast<unsigned>(strip.height), 0, 0,
            BlackPixel(display, screen));
        // The window manager reads them as it maps the window: all set first.
        XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(&dock), 1);
        long values[12];
        for (int k = 0; k < 12; ++k) {
            values[k] = strip.strut[k];
        }
        XChangeProperty(display, window, strut, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(values), 4);
        XChangeProperty(display, window, partial, XA_CARDINAL, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(values), 12);
        XMapWindow(display, window);
    }
    XSync(display, False);
    std::printf("docked\n");
    std::fflush(stdout);
    // The strips last as long as the panel: until the test ends it.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
