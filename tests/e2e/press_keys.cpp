// Presses keys by their place on the keyboard, as a player does, under whatever layout group is active;
// or switches the active group. xdotool instead types the named symbol, remapping a key if it must.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int usage(const char* name)
{
    std::fprintf(stderr,
        "usage: %s group N          lock layout group N (0 is the first), print the group then active\n"
        "       %s KEY...           press each KEY, named by its symbol in the first group: b, alt+b, "
        "Escape\n",
        name, name);
    return 2;
}

// The key that carries `name` in the first group, whatever the active group makes of it.
KeyCode keyOf(Display* display, const std::string& name)
{
    const KeySym symbol = XStringToKeysym(name.c_str());
    if (symbol == NoSymbol) {
        return 0;
    }
    int minimum = 0;
    int maximum = 0;
    XDisplayKeycodes(display, &minimum, &maximum);
    for (int code = minimum; code <= maximum; ++code) {
        if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0) == symbol) {
            return static_cast<KeyCode>(code);
        }
    }
    return 0;
}

void press(Display* display, KeyCode key, bool down)
{
    XTestFakeKeyEvent(display, key, down ? True : False, CurrentTime);
    XSync(display, False);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        return usage(argv[0]);
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "press_keys: cannot open the display\n");
        return 2;
    }
    if (std::strcmp(argv[1], "group") == 0) {
        if (argc != 3) {
            return usage(argv[0]);
        }
        XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned>(std::stoi(argv[2])));
        XSync(display, False);
        XkbStateRec state {};
        XkbGetState(display, XkbUseCoreKbd, &state);
        std::printf("%d\n", state.group);
        XCloseDisplay(display);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        // "alt+b": hold the modifiers, tap the last key, let go in reverse.
        std::vector<KeyCode> keys;
        std::string rest = argv[i];
        for (;;) {
            const std::size_t plus = rest.find('+');
            std::string name = rest.substr(0, plus);
            if (name == "alt") {
                name = "Alt_L";
            } else if (name == "shift") {
                name = "Shift_L";
            } else if (name == "ctrl") {
                name = "Control_L";
            }
            const KeyCode key = keyOf(display, name);
            if (key == 0) {
                std::fprintf(stderr, "press_keys: no key carries %s in the first group\n", name.c_str());
                XCloseDisplay(display);
                return 2;
            }
            keys.push_back(key);
            if (plus == std::string::npos) {
                break;
            }
            rest = rest.substr(plus + 1);
        }
        for (const KeyCode key : keys) {
            press(display, key, true);
        }
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            press(display, *key, false);
        }
    }
    XCloseDisplay(display);
    return 0;
}
