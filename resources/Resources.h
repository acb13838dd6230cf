// The compiled-in icons of Divavadi and the call that makes them reachable.
#pragma once

namespace divavadi {

// Registers the icons under ":/divavadi/icons/" (divavadi-16.png, -32, -48, -64). The icons live in a static
// library, whose resource registration the linker drops unless something calls it, so call this once in
// main() before the first QIcon is made from those paths.
void initResources();

}  // namespace divavadi
