// The install of every accessible interface of the game's own, through one factory.
#pragma once

namespace divavadi {

// The board and its cells, the announcer, the main window's menu bar items, the About window's texts and OK,
// and the help-wait window. Qt keeps the first interface made for an object, and a widget asks for its own as
// soon as it is made while a screen reader listens: this runs before any window is made. Only the first call
// installs.
void installAccessibleInterfaces();

}  // namespace divavadi
