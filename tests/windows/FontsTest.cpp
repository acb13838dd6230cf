// The windows' face: the design's MS Sans Serif on Windows wherever the system has it, elsewhere a sans face
// that has the Cyrillic glyphs of the windows' texts.
#include "Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QtTest>

using namespace divavadi;

class FontsTest : public QObject {
    Q_OBJECT

private slots:
    void theDesignFaceWhereTheSystemHasIt()
    {
        const QFontInfo resolved(designFont(11));
#ifdef Q_OS_WIN
        if (!QFontDatabase::families().contains(QStringLiteral("MS Sans Serif"))) {
            QSKIP("this system has no MS Sans Serif");
        }
        QCOMPARE(resolved.family(), QStringLiteral("MS Sans Serif"));
#else
        QCOMPARE(resolved.family(), QStringLiteral("DejaVu Sans"));
        QVERIFY(QFontMetrics(designFont(11)).inFontUcs4(U'Ж'));
#endif
    }
};

QTEST_MAIN(FontsTest)
#include "FontsTest.moc"
