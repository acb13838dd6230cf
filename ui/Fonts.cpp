// The design's sans-serif face on Windows; elsewhere one that every target has with Cyrillic glyphs.
#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace divavadi {

#ifdef Q_OS_WIN
namespace {

// The design's own face; where it is gone, the TrueType face Windows itself puts in its place; then Tahoma,
// which Wine has. Only those with Cyrillic letters: Wine's MS Sans Serif has none, and a text drawn in it
// took its letters from a serif face and its digits from this one.
QStringList windowsFaces()
{
    static const QStringList faces = [] {
        const QStringList candidates = {
            QStringLiteral("MS Sans Serif"),
            QStringLiteral("Microsoft Sans Serif"),
            QStringLiteral("Tahoma"),
        };
        QStringList withCyrillic;
        for (const QString& face : candidates) {
            if (QFontDatabase::writingSystems(face).contains(QFontDatabase::Cyrillic)) {
                withCyrillic.append(face);
            }
        }
        return withCyrillic.isEmpty() ? candidates : withCyrillic;
    }();
    return faces;
}

}  // namespace
#endif

QFont designFont(int pixelSize, bool bold)
{
#ifdef Q_OS_WIN
    QFont font;
    font.setFamilies(windowsFaces());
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
