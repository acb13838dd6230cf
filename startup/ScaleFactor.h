// Qt's scale settings (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, QT_FONT_DPI) and the desktop's DPI
// checked before the application object reads them.
#pragma once

#include "DesktopDpi.h"

#include <QByteArray>

#include <vector>

namespace divavadi {

// The scales the windows can be seen at. At scale 1 the tiles' numbers are 16 pixels high and the
// menus' and windows' texts 11 to 12: below one half these become 8 and 6 pixels, where the
// numbers blur and the texts cannot be read. The main window is about 290 pixels high: at 12 it is
// some 3500, which still fits the tallest screens made (4320 pixels, 8K) with a panel and a title
// bar; at more, no screen shows it whole, and from about 110 it passes X11's limit of 32767 and
// lies wholly off the screen.
inline constexpr double LeastScale = 0.5;
inline constexpr double MostScale = 12;
// Qt scales by the font resolution over this one, so QT_FONT_DPI has the same bounds times 96.
inline constexpr int BaseDpi = 96;
inline constexpr int LeastDpi = 48;
inline constexpr int MostDpi = 1152;

// A setting that is to be removed from the environment (or, the desktop's DPI, replaced by BaseDpi),
// and the line that says so.
struct DroppedSetting {
    const char* name;
    QByteArray line;
};

// From the values of the three settings (null when unset), the ones that cannot be used, read as Qt
// reads them: a QT_SCALE_FACTOR that is not a number from LeastScale to MostScale; a
// QT_SCREEN_SCALE_FACTORS ("2;1.5" in the order of the screens, or "NAME=2;NAME=1.5") with any
// factor that is not; a QT_FONT_DPI that is not a whole number from LeastDpi to MostDpi; and a
// screen factor or resolution that, times QT_SCALE_FACTOR, leaves that range. An empty value is
// taken as unset, as Qt takes it. The desktop's DPI (DesktopDpi.h) is held to the bounds of
// QT_FONT_DPI, alone and times QT_SCALE_FACTOR, where no usable QT_FONT_DPI replaces it, nor a usable
// QT_SCREEN_SCALE_FACTORS that Qt takes over it on every screen the desktop has (a factor other than 1
// for some screen there, and one for each); a value Qt does not read as a whole number above 0, Qt
// ignores by itself.
std::vector<DroppedSetting> unusableScaleSettings(const char* scaleFactor, const char* screenScaleFactors,
    const char* fontDpi, const std::optional<DesktopDpi>& desktop = std::nullopt);

// Before the application object exists: removes the settings unusableScaleSettings() names from the
// environment, each with its line on stderr, so that the windows start as without them; the desktop's
// DPI, which the game cannot remove, gives way to QT_FONT_DPI=BaseDpi. Qt would otherwise show no
// window at all, one of a few pixels, or one off the screen. The command line: for the display and platform.
void dropUnusableScaleSettings(const CommandLine& commandLine);

}  // namespace divavadi
