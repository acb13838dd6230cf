// The calls from AT-SPI clients that Qt's own adaptor would loop on, answered before they reach it.
#pragma once

namespace divavadi {

// After the application object. Qt 6's AT-SPI adaptor unions the extents of every character from a
// client's start offset to its end offset without looking at the text's length: a range such as
// (0, INT_MAX) on any text of Qt's own widgets (the colour chooser's fields) never ends, and the game
// stops answering for good. Once Qt has put its adaptor on the accessibility bus, a gate takes its place
// there: such a range gets an empty answer, and every other call goes on to Qt's adaptor unchanged.
void guardAtSpiCalls();

}  // namespace divavadi
