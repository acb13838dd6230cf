// The C library's character set made UTF-8, the one Qt 6 takes every 8-bit text in.
#pragma once

namespace divavadi {

// Once the application object exists (it sets the locale from the environment): where the locale's
// character set is not UTF-8 (the C locale of a bare container, cron or "su -"), LC_CTYPE becomes the
// same locale in UTF-8, else C.UTF-8. Xlib writes a window's legacy title (WM_NAME), which window
// managers read, in LC_CTYPE's character set from bytes Qt gives as UTF-8: in the C locale the
// Cyrillic titles would come out as Latin-1 garbage and no search by title would find them.
void useUtf8CharacterSet();

}  // namespace divavadi
