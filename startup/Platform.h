// The window system the game starts on: the user's choice, else the one whose display it is given.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace divavadi {

// The command line for the application object. Qt's options in the form "-name=value" or
// "--name=value" become the two arguments "-name" "value", the only form Qt reads for most of them.
// Where the user names no platform (QT_QPA_PLATFORM, -platform NAME), "-platform xcb" is added when
// an X display is given (DISPLAY, -display NAME) and "-platform wayland" when only a Wayland display
// is (WAYLAND_DISPLAY). On a Wayland session with XWayland, Qt would take its Wayland plugin, which
// has no bell and cannot place windows.
class PlatformArguments {
public:
    PlatformArguments(int argc, char* argv[]);
    PlatformArguments(const PlatformArguments&) = delete;
    PlatformArguments& operator=(const PlatformArguments&) = delete;

    // False when no platform is named and no display given: Qt could only fail.
    bool displayGiven() const { return displayGiven_; }

    // For the application object, which keeps both and removes the options it takes.
    int& argc() { return count_; }
    char** argv() { return arguments_.data(); }

    // Puts the arguments the application object left into the caller's argument list, each as the
    // caller gave it: an option split in two is given back whole if Qt left either part.
    void giveBack(int& argc, char* argv[]) const;

private:
    int count_ = 0;
    std::vector<char*> arguments_;
    // arguments_ as made here, before Qt takes from it, and for each the caller's argument it comes
    // from; -1 for those added here.
    std::vector<char*> prepared_;
    std::vector<int> origins_;
    std::vector<char*> given_;
    // The parts of split options; a deque, as Qt keeps pointers into them.
    std::deque<std::string> parts_;
    bool displayGiven_ = false;
};

}  // namespace divavadi
