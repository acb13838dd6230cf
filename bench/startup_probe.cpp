// Starts a program on an X display and prints the ms to its window's first paint, its memory and its exit
// time.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Launches a command, times it from just before the fork to the first non-uniform pixels of its
// titled window, then reads its memory and idle activity from /proc and times its exit. Options
// come from the command line and feed one Probe, whose run() does the steps in order. X events
// pass through handle(), which updates the per-window records, picks the target window and sets
// the paint time that ends the waiting loop. The child is watched through a pidfd beside the X
// socket, so one poll covers both. Failures the probe detects go through die(), with the child
// killed or reaped first if it is running.
const char* const Usage
    = "usage: startup_probe --name TITLE [--quit alt+x|KEY+KEY|delete|term|none] [--settle-ms MS]\n"
      "                     [--idle-s S] [--timeout-s S] -- COMMAND [ARG...]\n"
      "Starts COMMAND on $DISPLAY, waits for a top-level window titled exactly TITLE (_NET_WM_NAME or\n"
      "WM_NAME) to be mapped and painted (a DAMAGE after which its pixels are not all one colour), then\n"
      "prints key=value lines: startup_ms, map_ms, rss_kib, hwm_kib (after --settle-ms, default 300),\n"
      "optionally idle_ticks/idle_slices over --idle-s seconds, then quits it as --quit says (keys go\n"
      "through XTEST to the window; delete sends WM_DELETE_WINDOW) and prints quit_ms until it is reaped,\n"
      "exit_status and maxrss_kib (the kernel's peak for the reaped process).\n"
      "Run the X server with a black root (-br): a window nobody has drawn into is then uniform.\n";

// The strings in command are not copied: they point into argv, and parse() ends the list with a
// null pointer for execvp.
struct Options {
    std::string name;
    std::string quit = "alt+x";
    int settleMs = 300;
    int idleSeconds = 0;
    int timeoutSeconds = 20;
    std::vector<char*> command;
};

// Exits with 2, so a failure of the probe differs from its own success, which returns 0 whatever
// exit_status it printed for the child.
[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "startup_probe: %s\n", message.c_str());
    std::exit(2);
}

// Uses the monotonic clock, so that setting the system time during a run cannot bend the
// differences. Only differences between two calls mean anything.
double nowMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

Options parse(int argc, char** argv)
{
    Options options;
    int i = 1;
    const auto value = [&](const char* flag) -> std::string {
        if (i + 1 >= argc) {
            die(std::string(flag) + " needs a value\n" + Usage);
        }
        // Moves the shared index onto the value, so the loop's own increment then lands on the
        // next option.
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--name") {
            options.name = value("--name");
        } else if (arg == "--quit") {
            options.quit = value("--quit");
        } else if (arg == "--settle-ms") {
            options.settleMs = std::stoi(value("--settle-ms"));
        } else if (arg == "--idle-s") {
            options.idleSeconds = std::stoi(value("--idle-s"));
        } else if (arg == "--timeout-s") {
            options.timeoutSeconds = std::stoi(value("--timeout-s"));
        } else {
            die("unknown option " + arg + "\n" + Usage);
        }
    }
    // Everything after "--" belongs to the command, even words that look like options. Without
    // "--" the index is already at argc, the command stays empty and the usage text is shown.
    for (; i < argc; ++i) {
        options.command.push_back(argv[i]);
    }
    if (options.name.empty() || options.command.empty()) {
        die(Usage);
    }
    // Added after the empty check, which would otherwise always see one element.
    options.command.push_back(nullptr);
    return options;
}

// Windows that vanish between an event and our request are normal here, not fatal.
int ignoreXErrors(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// Returns the raw bytes of a text property, or nothing when it is absent, unreadable or not made
// of 8-bit items. The length 4096 counts 32-bit units, so at most 16 KiB is read.
std::optional<std::string> property(Display* display, Window window, Atom name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(
            display, window, name, 0, 4096, False, AnyPropertyType, &type, &format, &count, &remaining, &data)
            != Success
        || data == nullptr) {
        return std::nullopt;
    }
    // At format 8 the item count is also the byte count. The copy is made before XFree releases
    // Xlib's buffer.
    std::string text(reinterpret_cast<char*>(data), count);
    XFree(data);
    if (type == None || format != 8) {
        return std::nullopt;
    }
    return text;
}

// True once anything but one flat colour is on the window; false too when it cannot be read.
bool painted(Display* display, Window window)
{
    XWindowAttributes attributes {};
    // XGetImage fails on a window that is not viewable, so the map state is checked first.
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
        return false;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const unsigned long first = XGetPixel(image, 0, 0);
    bool uniform = true;
    // Stops at the first pixel that differs from the top left one. Only a flat window costs a full
    // scan.
    for (int y = 0; y < image->height && uniform; ++y) {
        for (int x = 0; x < image->width; ++x) {
            if (XGetPixel(image, x, y) != first) {
                uniform = false;
                break;
            }
        }
    }
    XDestroyImage(image);
    return !uniform;
}

// A value of -1 means that the line was not found, for instance because the process had already
// gone.
struct Memory {
    long rssKib = -1;
    long hwmKib = -1;
};

Memory readMemory(pid_t pid)
{
    Memory memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        // A line such as "VmRSS: 51234 kB" gives the key and 51234. On lines whose second word is
        // no number only the value fails, and the key still decides whether it is used.
        fields >> key >> value;
        if (key == "VmRSS:") {
            memory.rssKib = value;
        } else if (key == "VmHWM:") {
            memory.hwmKib = value;
        }
    }
    return memory;
}

// utime + stime of the whole process, in clock ticks.
long cpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    // Skips the parenthesis and the space after it, so the first word read is field 3, the state.
    // That is why the index starts at 3 and meets utime at 14 and stime at 15.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            utime = std::stol(field);
        } else if (index == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

struct Slices {
    long long count = 0;
    int threads = 0;
};

// Times any thread of the process was put on a CPU: each wakeup of a timer or a poll shows as one.
Slices runSlices(pid_t pid)
{
    Slices slices;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* list = opendir(tasks.c_str());
    if (list == nullptr) {
        return slices;
    }
    while (const dirent* entry = readdir(list)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        long long runNs = 0;
        long long waitNs = 0;
        long long count = 0;
        // The third number is the count of time slices. A thread that ends between the listing and
        // this read yields no numbers and is left out.
        if (schedstat >> runNs >> waitNs >> count) {
            slices.count += count;
            ++slices.threads;
        }
    }
    closedir(list);
    return slices;
}

// Sends a chord such as alt+x or ctrl+q through XTEST: modifiers down, the key, all up in reverse.
bool sendKeys(Display* display, const std::string& chord)
{
    // The whole chord is turned into key codes before anything is pressed, so an unknown name
    // returns without leaving a modifier held down. For "alt+x" the list holds the codes of Alt_L
    // and x.
    std::vector<KeyCode> codes;
    std::stringstream parts(chord);
    std::string part;
    while (std::getline(parts, part, '+')) {
        std::string name = part;
        if (part == "alt") {
            name = "Alt_L";
        } else if (part == "ctrl") {
            name = "Control_L";
        } else if (part == "shift") {
            name = "Shift_L";
        }
        const KeySym symbol = XStringToKeysym(name.c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (code == 0) {
            std::fprintf(stderr, "startup_probe: no key for '%s'\n", part.c_str());
            return false;
        }
        codes.push_back(code);
    }
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    }
    XFlush(display);
    return true;
}

// Asks the window to close as a window manager would: a WM_PROTOCOLS message carrying
// WM_DELETE_WINDOW. With an empty event mask the server delivers it to the client that created the
// window.
void sendDelete(Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// What is known of one window before and after it becomes the target. Damage can arrive before the
// title matches, so it is remembered here.
struct Tracked {
    Damage damage = 0;
    bool mapped = false;
    bool damaged = false;
};

class Probe {
public:
    Probe(Options options) : options_(std::move(options)) { }

    int run();

private:
    void track(Window window);
    bool titled(Window window);
    void handle(const XEvent& event);
    bool waitChild(int timeoutMs);
    void killChild();

    Options options_;
    Display* display_ = nullptr;
    Atom netWmName_ = None;
    int damageEvent_ = 0;
    bool haveDamage_ = false;
    std::map<Window, Tracked> windows_;
    // Set once, by the first mapped window with the right title, and not changed afterwards.
    Window target_ = None;
    double mappedAt_ = 0;
    // Zero means not painted yet; run() loops until this changes.
    double paintedAt_ = 0;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int status_ = 0;
    rusage usage_ {};
};

// Starts watching a window. A known window is left alone, since it can be reported by creation,
// reparenting and mapping in turn, and a second record would lose its flags and its damage handle.
void Probe::track(Window window)
{
    if (windows_.count(window) != 0) {
        return;
    }
    Tracked tracked;
    // Its own StructureNotify still reports the map after a window manager has reparented it.
    XSelectInput(display_, window, StructureNotifyMask | PropertyChangeMask);
    if (haveDamage_) {
        // Made before the map, so that no paint can slip by between the map and our request.
        tracked.damage = XDamageCreate(display_, window, XDamageReportNonEmpty);
    }
    windows_[window] = tracked;
}

// Tries the two title properties in turn and compares bytes exactly, so one match is enough and a
// longer title that contains the name does not count.
bool Probe::titled(Window window)
{
    for (const Atom name : {netWmName_, static_cast<Atom>(XA_WM_NAME)}) {
        if (const auto title = property(display_, window, name); title && *title == options_.name) {
            return true;
        }
    }
    return false;
}

void Probe::handle(const XEvent& event)
{
    // Taken before any request to the server, so the round trips for titles and pixels below are
    // not added to the figures.
    const double at = nowMs();
    if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display_)) {
        track(event.xcreatewindow.window);
    } else if (event.type == ReparentNotify) {
        track(event.xreparent.window);
    } else if (event.type == MapNotify || event.type == PropertyNotify) {
        const Window window = event.type == MapNotify ? event.xmap.window : event.xproperty.window;
        if (event.type == MapNotify) {
            track(window);
            windows_[window].mapped = true;
        }
        // A title may be set before or after the map, so both events come here and whichever
        // completes the pair makes the match. The map time is therefore the time of that event.
        if (target_ == None && windows_[window].mapped && titled(window)) {
            target_ = window;
            mappedAt_ = at;
            // Without DAMAGE the main loop polls the pixels instead.
            if (windows_[window].damaged && painted(display_, window)) {
                paintedAt_ = at;
            }
        }
    } else if (haveDamage_ && event.type == damageEvent_ + XDamageNotify) {
        const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
        auto found = windows_.find(notify.drawable);
        if (found != windows_.end()) {
            // The server reports only when the damage goes from empty to non-empty. Emptying it
            // here lets the next drawing raise a new event, which is needed when the first one was
            // just a flat background.
            XDamageSubtract(display_, found->second.damage, None, None);
            found->second.damaged = true;
            if (notify.drawable == target_ && paintedAt_ == 0 && painted(display_, target_)) {
                paintedAt_ = at;
            }
        }
    }
}

// The pidfd turns readable when the child ends. A timeout or a failed poll gives false and leaves
// the child unreaped, so the caller must still kill it.
bool Probe::waitChild(int timeoutMs)
{
    pollfd child {pidfd_, POLLIN, 0};
    if (poll(&child, 1, timeoutMs) <= 0) {
        return false;
    }
    return wait4(pid_, &status_, 0, &usage_) == pid_;
}

// Waits after the kill, so that no zombie is left behind.
void Probe::killChild()
{
    kill(pid_, SIGKILL);
    wait4(pid_, &status_, 0, &usage_);
}

int Probe::run()
{
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        const char* name = std::getenv("DISPLAY");
        die("cannot open display '" + std::string(name != nullptr ? name : "") + "'");
    }
    XSetErrorHandler(ignoreXErrors);
    netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
    int damageError = 0;
    haveDamage_ = XDamageQueryExtension(display_, &damageEvent_, &damageError) != 0;
    int xtestEvent = 0;
    int xtestError = 0;
    int major = 0;
    int minor = 0;
    const bool haveXTest = XTestQueryExtension(display_, &xtestEvent, &xtestError, &major, &minor) != 0;
    const Window root = DefaultRootWindow(display_);
    // Selected before the fork: no window of the child can be created unseen.
    XSelectInput(display_, root, SubstructureNotifyMask);
    // Waits until the server has handled the selection, which might otherwise still sit in Xlib's
    // buffer when the child starts.
    XSync(display_, False);

    // Tells a failed exec from a started program. Close-on-exec shuts the child's write end when
    // exec succeeds, so the parent reads end of file; on failure it reads the errno value instead.
    int execPipe[2];
    if (pipe2(execPipe, O_CLOEXEC) != 0) {
        die("pipe: " + std::string(std::strerror(errno)));
    }
    const double startedAt = nowMs();
    pid_ = fork();
    if (pid_ < 0) {
        die("fork: " + std::string(std::strerror(errno)));
    }
    if (pid_ == 0) {
        close(execPipe[0]);
        close(ConnectionNumber(display_));
        execvp(options_.command[0], options_.command.data());
        // Saved at once, because the write may change errno.
        const int error = errno;
        (void)!write(execPipe[1], &error, sizeof error);
        // Skips the exit handlers and stdio buffers that the child inherited from the probe.
        _exit(127);
    }
    // While the parent held this end open, its read would not see end of file.
    close(execPipe[1]);
    int execError = 0;
    if (read(execPipe[0], &execError, sizeof execError) == static_cast<ssize_t>(sizeof execError)) {
        waitpid(pid_, nullptr, 0);
        die("cannot run " + std::string(options_.command[0]) + ": " + std::strerror(execError));
    }
    close(execPipe[0]);
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidfd_ < 0) {
        killChild();
        die("pidfd_open: " + std::string(std::strerror(errno)));
    }

    const double deadline = startedAt + options_.timeoutSeconds * 1e3;
    while (paintedAt_ == 0) {
        // Drains Xlib's own queue before polling. Events already read from the socket would not
        // make it readable again.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
        if (paintedAt_ != 0) {
            break;
        }
        if (target_ != None && !haveDamage_ && painted(display_, target_)) {
            paintedAt_ = nowMs();
            break;
        }
        const double left = deadline - nowMs();
        if (left <= 0) {
            killChild();
            die(target_ == None ? "no window titled '" + options_.name + "' was mapped in time"
                                : "the window was mapped but not painted in time");
        }
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {pidfd_, POLLIN, 0}};
        // Sleeps until an event or the deadline, rounding up so that 0.4 ms left waits 1 ms
        // instead of spinning. Without DAMAGE no event tells of the paint, so a found window is
        // looked at every 5 ms.
        const int wait = haveDamage_ || target_ == None ? static_cast<int>(left) + 1 : 5;
        poll(fds, 2, wait);
        if ((fds[1].revents & POLLIN) != 0) {
            // The message shows the raw wait status, so an exit code of 3 reads as 768.
            wait4(pid_, &status_, 0, &usage_);
            die("the program ended before its window was painted, status " + std::to_string(status_));
        }
    }
    std::printf("map_ms=%.2f\nstartup_ms=%.2f\n", mappedAt_ - startedAt, paintedAt_ - startedAt);

    usleep(static_cast<useconds_t>(options_.settleMs) * 1000);
    const Memory memory = readMemory(pid_);
    std::printf("rss_kib=%ld\nhwm_kib=%ld\n", memory.rssKib, memory.hwmKib);

    if (options_.idleSeconds > 0) {
        // Both counters are totals since the process began, so the idle figures are differences
        // between two readings.
        const long ticksBefore = cpuTicks(pid_);
        const Slices slicesBefore = runSlices(pid_);
        sleep(static_cast<unsigned>(options_.idleSeconds));
        const long ticksAfter = cpuTicks(pid_);
        const Slices slicesAfter = runSlices(pid_);
        std::printf("idle_s=%d\nidle_ticks=%ld\nidle_slices=%lld\nthreads=%d\n", options_.idleSeconds,
            ticksAfter - ticksBefore, slicesAfter.count - slicesBefore.count, slicesAfter.threads);
    }
    std::fflush(stdout);

    double quitAt = nowMs();
    if (options_.quit == "delete") {
        sendDelete(display_, target_);
    } else if (options_.quit == "term") {
        kill(pid_, SIGTERM);
    } else if (options_.quit != "none") {
        if (!haveXTest) {
            killChild();
            die("the X server has no XTEST extension");
        }
        // No window manager gives the focus here; keys go to the focused window.
        XSetInputFocus(display_, target_, RevertToParent, CurrentTime);
        XSync(display_, False);
        // Taken again, so that the focus round trip is not part of quit_ms.
        quitAt = nowMs();
        if (!sendKeys(display_, options_.quit)) {
            killChild();
            die("bad --quit keys '" + options_.quit + "'");
        }
    }
    // With "none" the child is still ended, so that its peak memory can be reported, but no
    // quit_ms is printed.
    if (options_.quit == "none") {
        kill(pid_, SIGTERM);
    }
    if (!waitChild(options_.timeoutSeconds * 1000)) {
        killChild();
        die("the program did not end within " + std::to_string(options_.timeoutSeconds) + " s of --quit "
            + options_.quit);
    }
    const double goneAt = nowMs();
    if (options_.quit != "none") {
        std::printf("quit_ms=%.2f\n", goneAt - quitAt);
    }
    // Death by a signal is shown as a shell would show it: SIGTERM, 15, gives 143.
    std::printf("exit_status=%d\nmaxrss_kib=%ld\n",
        WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_), usage_.ru_maxrss);
    XCloseDisplay(display_);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Probe probe(parse(argc, argv));
    return probe.run();
}
