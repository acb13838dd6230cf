// Whether the game shows itself to screen readers that start after it.
#pragma once

namespace divavadi {

// Before the application object: Qt 6.4 joins the accessibility bus only if accessibility is on at the
// moment the bus is found (org.a11y.Status IsEnabled or ScreenReaderEnabled), and never hears the
// status change later. Unless the user has set it, QT_LINUX_ACCESSIBILITY_ALWAYS_ON makes it join
// whenever the bus is there, at start or once it appears, so a screen reader started later finds the
// game; without a bus nothing changes.
void followScreenReaders();

}  // namespace divavadi
