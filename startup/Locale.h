// The locale the environment names made one whose character set is UTF-8, before Qt sets it.
#pragma once

namespace divavadi {

// Before the application object, which sets the C library's locale from the environment: where that
// locale's character set would not be UTF-8 (the C locale of a bare container, cron or "su -", a legacy
// character set, a locale that is not installed), LC_CTYPE is set in the environment to the same locale
// in UTF-8, else C.UTF-8. Qt 6 takes every 8-bit text as UTF-8, and Qt 6.8 would otherwise switch by
// itself with three lines of warning; Xlib writes a window's legacy title (WM_NAME), which window
// managers read, in that character set. The other categories keep the locales they name: LC_ALL is
// spread over them, and one naming a locale that is not installed is set to C, which the C library would
// run it in anyway (with it no category could be set from the environment at all).
void useUtf8CharacterSet();

}  // namespace divavadi
