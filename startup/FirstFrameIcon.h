// The application icon, given once the main window has drawn its first frame.
#pragma once

class QWidget;

namespace divavadi {

// Decoding the icon and handing every size of it to the window system would otherwise delay the
// first frame by about a tenth.
void setIconAfterFirstFrame(QWidget& mainWindow);

}  // namespace divavadi
