// The file descriptors start-up needs, checked before the application object is made.
#pragma once

namespace divavadi {

// The descriptors start-up is to have free: Qt's X11 plugin, its event thread and GLib's wakeups, the
// accessibility bus, fontconfig's files and the image plugins hold a dozen once the main window is up,
// more while a colour chooser opens; 32 leaves room. Under an open-file limit of 6 to 11, GLib ended the
// process with SIGTRAP and no word (7, 8), Qt's X11 plugin was "not found" (6), or the windows came
// without their fonts (10, 11).
inline constexpr long StartDescriptors = 32;

// Before the application object: the open-file limit raised to its hard limit where fewer than
// StartDescriptors are free below it; if still fewer, one line on stderr naming them and false.
bool haveStartDescriptors();

}  // namespace divavadi
