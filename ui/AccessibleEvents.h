// The one way the windows tell assistive technology what happened: every accessibility event goes out here.
#pragma once

#include <functional>

class QAccessibleEvent;

namespace divavadi {

// Passes the event to Qt, which passes it on only while assistive technology listens; `watch`, when given,
// sees each one first: the window tests' ear, as Qt's own test hook is deaf on a platform without
// accessibility.
void sendAccessibleEvent(QAccessibleEvent& event);
void watchAccessibleEvents(std::function<void(QAccessibleEvent&)> watch);

}  // namespace divavadi
