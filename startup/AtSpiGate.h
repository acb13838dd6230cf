// What Qt's own AT-SPI adaptor gets wrong: text calls it would loop on, listeners it does not hear of.
#pragma once

namespace divavadi {

// After the application object. Qt's AT-SPI adaptor passes a client's text offsets on unchecked: Qt 6.4
// unions the extents of every character from a start to an end, so (0, INT_MAX) on any text of Qt's own
// widgets (the colour chooser's fields) never ends, and Qt 6.8's word at offset -1 does not either; the
// game stops answering for good. Once Qt has put its adaptor on the accessibility bus, a gate takes its
// place there: a text call with an offset outside its text gets an error, every other call goes on to
// Qt's adaptor unchanged. Beside it, the registry's news of a listener a screen reader registers is heard
// in the form at-spi2-core 2.56 sends, which Qt 6.8 does not hear, so that Qt sends that reader events.
void guardAtSpiCalls();

}  // namespace divavadi
