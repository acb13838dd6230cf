// Counts the bells rung on an X display: prints "ready" once listening, then "bell" for each XKB bell.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <cstdio>

// Subscribes to the core keyboard's bell events, then blocks on the connection and prints a line
// for each; the loop has no exit, so the process must be ended from outside.
int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "bells: cannot open the display\n");
        return 1;
    }
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (!XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "bells: the display has no XKB\n");
        return 1;
    }
    XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    // Waits until the server has handled the selection, so a bell rung after "ready" is not
    // missed.
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == eventBase && reinterpret_cast<XkbEvent*>(&event)->any.xkb_type == XkbBellNotify) {
            std::puts("bell");
            std::fflush(stdout);
        }
    }
}
