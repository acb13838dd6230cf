// Whether the game shows itself to screen readers that start after it.
#pragma once

class QVersionNumber;

namespace divavadi {

// Whether this Qt joins the accessibility bus when the desktop's status turns accessibility on later
// (org.a11y.Status IsEnabled or ScreenReaderEnabled): Qt 6.8 listens for the change, Qt 6.4 reads the
// status once, when it finds the bus, and never hears it again.
bool qtFollowsScreenReaders(const QVersionNumber& qt);

// Before the application object. Where Qt does not follow the status, and unless the user has set it,
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON makes it join whenever the bus is there, at start or once it appears,
// so a screen reader started later finds the game; without a bus nothing changes. Where Qt follows the
// status, it is left to do so.
void followScreenReaders();

}  // namespace divavadi
