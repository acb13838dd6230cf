// QT_SCALE_FACTOR checked before the application object reads it.
#pragma once

namespace divavadi {

// The factors the windows can be drawn at: below the least the main window is under 3 pixels a side,
// and not far above the most it passes X11's limit of 32767.
inline constexpr double LeastScaleFactor = 0.01;
inline constexpr double MostScaleFactor = 100;

// Before the application object exists: a QT_SCALE_FACTOR that is not a number from LeastScaleFactor
// to MostScaleFactor (0, -1, nan, inf, "abc" ...) is removed, with one line on stderr, and the windows
// start at scale 1. Qt would otherwise show no window at all, or one of 1 x 1 pixels. An empty value
// is left alone: Qt takes it as unset.
void dropUnusableScaleFactor();

}  // namespace divavadi
