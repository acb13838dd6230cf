// The windows' face: the design's MS Sans Serif on Windows wherever the system has it, elsewhere a sans face
// that has the Cyrillic glyphs of the windows' texts; and every text of the windows drawn in it, glyph by
// glyph.
#include "Fonts.h"

#include "AboutMe.h"
#include "Board.h"
#include "My.h"
#include "progr.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

using namespace divavadi;

namespace {

// The faces whose glyphs draw TEXT in FONT: a glyph that the first face lacks comes from a fallback.
QStringList facesDrawing(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        faces.append(run.rawFont().familyName());
    }
    faces.removeDuplicates();
    return faces;
}

}  // namespace

class FontsTest : public QObject {
    Q_OBJECT

private slots:
    void theDesignFaceWhereTheSystemHasIt()
    {
        const QFontInfo resolved(designFont(11));
#ifdef Q_OS_WIN
        // Wine's MS Sans Serif has no Cyrillic letters: there, a face that has them.
        const auto designSystems = QFontDatabase::writingSystems(QStringLiteral("MS Sans Serif"));
        if (designSystems.contains(QFontDatabase::Cyrillic)) {
            QCOMPARE(resolved.family(), QStringLiteral("MS Sans Serif"));
        }
        QVERIFY2(QFontMetrics(designFont(11)).inFontUcs4(U'Ж'), qPrintable(resolved.family()));
#else
        QCOMPARE(resolved.family(), QStringLiteral("DejaVu Sans"));
        QVERIFY(QFontMetrics(designFont(11)).inFontUcs4(U'Ж'));
#endif
    }

    // The tiles, the help window's words and About's lines, Cyrillic and Latin alike, in the faces the design
    // font names: never in a fallback of another kind (under Wine, where no Microsoft Sans Serif is, the
    // Cyrillic glyphs were drawn in a serif face of the host's, and the tiles' digits in a sans one).
    void everyTextOfTheWindowsInTheDesignFace()
    {
        TForm1 form {Game([] { return 0U; })};
        TForm2 help(&form);
        Tobomne about(Tobomne::embeddedPicture(), &form);
        QStringList designFaces = designFont(11).families();
        if (designFaces.isEmpty()) {
            designFaces.append(designFont(11).family());
        }
        QStringList strays;
        int texts = 0;
        const auto check = [&](const QString& text, const QFont& font) {
            if (text.isEmpty()) {
                return;
            }
            ++texts;
            for (const QString& face : facesDrawing(QString(text).remove(QLatin1Char('&')), font)) {
                if (!designFaces.contains(face)) {
                    strays.append(QStringLiteral("«%1» in %2").arg(text, face));
                }
            }
        };
        for (const QWidget* window :
            {static_cast<QWidget*>(&form), static_cast<QWidget*>(&help), static_cast<QWidget*>(&about)}) {
            for (const QLabel* label : window->findChildren<QLabel*>()) {
                check(label->text(), label->font());
            }
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
                check(button->text(), button->font());
            }
        }
        // The tiles and more: the windows' texts were found.
        QVERIFY2(texts > TileCount, qPrintable(QString::number(texts)));
        const QString faces = designFaces.join(QLatin1String(", "));
        const QString found = strays.join(QLatin1String("; "));
        QVERIFY2(strays.isEmpty(), qPrintable(QStringLiteral("not in %1: %2").arg(faces, found)));
    }
};

QTEST_MAIN(FontsTest)
#include "FontsTest.moc"
