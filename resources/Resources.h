// The files compiled into Divavadi, the window icon among them, and the call that makes them reachable.
#pragma once

#include <QIcon>

namespace divavadi {

// Registers ":/divavadi/icons/divavadi-{16,32,48,64}.png" and ":/divavadi/about.jpg". They live in a static
// library, whose resource registration the linker drops unless something calls it. Safe to call often.
void initResources();

// The program's icon in every size it carries.
QIcon programIcon();

}  // namespace divavadi
