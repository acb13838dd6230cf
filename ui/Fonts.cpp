// The design's sans-serif face, replaced by one that every target has with Cyrillic glyphs.
#include "Fonts.h"

namespace divavadi {

QFont designFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // Where DejaVu is missing, the style hint picks the platform's own sans face.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace divavadi
