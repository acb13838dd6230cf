// The X visual asked for with -visual, checked against the screen before any window is made on it.
#pragma once

#include "CommandLine.h"

#include <QByteArray>

#include <optional>

namespace divavadi {

struct VisualRequest {
    unsigned id = 0;
    // The display the X11 plugin opens: -display's value, or empty for DISPLAY's.
    QByteArray display;
};

// The visual id of "-visual ID" (or "--visual", "-visual=ID"), read as Qt's X11 plugin reads it, the
// last one winning; nothing when there is none or it does not read as a number.
std::optional<VisualRequest> requestedVisual(const CommandLine& commandLine);

// Once the application object exists: false, after one line on stderr, when Qt's X11 plugin is the
// platform and the screen its windows go on has no visual of that id. Qt would take the id and
// crash as it makes the first window.
bool screenHasVisual(const VisualRequest& request);

}  // namespace divavadi
