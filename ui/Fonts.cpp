// The design's sans-serif face on Windows; elsewhere one that every target has with Cyrillic glyphs.
#include "Fonts.h"

#include <QStringList>

namespace divavadi {

QFont designFont(int pixelSize, bool bold)
{
#ifdef Q_OS_WIN
    // The design's own face; where it is gone, the TrueType face Windows itself puts in its place.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")});
#else
    QFont font(QStringLiteral("DejaVu Sans"));
#endif
    // Where neither is found, the style hint picks the platform's own sans face.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace divavadi
