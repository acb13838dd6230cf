// A board as one line of text, "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1", and back.
#pragma once

#include "Board.h"

#include <optional>
#include <string>
#include <string_view>

namespace divavadi {

std::string formatBoard(const Layout& tileAtCell);
// Sixteen entries (tiles 1..15 once each and "." for the blank); slashes are optional.
std::optional<Layout> parseBoard(std::string_view text);

}  // namespace divavadi
