// A text of the About window as assistive technology sees it.
#pragma once

class QAccessibleInterface;
class QLabel;

namespace divavadi {

// Said with the window's description when the window opens, and marked as the window's label so that a screen
// reader does not read it a second time as a loose label of the window.
QAccessibleInterface* makeAboutTextAccessible(QLabel* label);

}  // namespace divavadi
