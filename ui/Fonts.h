// The windows' fonts: a sans face that renders Cyrillic, at the design's pixel sizes.
#pragma once

#include <QFont>

namespace divavadi {

QFont designFont(int pixelSize, bool bold = false);

}  // namespace divavadi
