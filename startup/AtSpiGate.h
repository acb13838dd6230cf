// What Qt's own AT-SPI adaptor gets wrong: calls it takes on trust, news it hears from anyone and waits on,
// a registry that restarts.
#pragma once

namespace divavadi {

// After the application object. Qt's AT-SPI adaptor reads a call's arguments without looking at its
// signature (a call with one left out crashes it), takes Properties.GetAll for a Get of an argument that is
// not there, and passes indices and offsets on unchecked (Qt 6.4 unions the extents of every character from
// a start to an end, so (0, INT_MAX) never ends; an insertion at INT_MAX pads the text to 4 GB). Once Qt has
// put its adaptor on the accessibility bus, a gate takes its place there: each call is let through only
// when the game's object has that member with that signature and its arguments in range
// (AtSpiRules.h), and refused otherwise with a D-Bus error; GetAll the gate answers itself. Beside it, the
// registry's news of listeners is heard from the registry alone, in every form at-spi2-core has sent, and
// asked about without waiting; and a registry that starts again has the game embedded in it anew.
void guardAtSpiCalls();

}  // namespace divavadi
