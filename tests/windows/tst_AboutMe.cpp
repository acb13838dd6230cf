// The About window on the offscreen platform: what the first show finishes, and that a second show keeps it.
#include "AboutMe.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace divavadi;

class TestAboutWindow : public QObject {
    Q_OBJECT

private slots:
    // Sizes, glyph and picture are made on first show; a shown window must have every one of them.
    void shownWindowIsComplete()
    {
        Tobomne about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));

        const struct {
            const char* name;
            QLabel* label;
        } labels[] = {{"Label1", about.Label1}, {"Label6", about.Label6}, {"Label7", about.Label7},
            {"Label5", about.Label5}, {"Label4", about.Label4}, {"Label2", about.Label2},
            {"Label3", about.Label3}};
        for (const auto& row : labels) {
            // A label left at its default size would clip or pad its text.
            QVERIFY2(row.label->size() == row.label->sizeHint(), row.name);
            const QFontMetrics metrics(row.label->font());
            QVERIFY2(row.label->width() >= metrics.horizontalAdvance(row.label->text()), row.name);
        }
        QVERIFY(!about.BitBtn1->icon().isNull());
        QVERIFY(!about.Image1->pixmap().isNull());
    }

    // Hiding with OK and showing again must neither lose nor redo the first show's work.
    void secondShowKeepsTheFirstOnesWork()
    {
        Tobomne about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const qint64 pixmapKey = about.Image1->pixmap().cacheKey();
        const QSize authorSize = about.Label2->size();

        QTest::mouseClick(about.BitBtn1, Qt::LeftButton);
        QVERIFY(about.isHidden());
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));

        QCOMPARE(about.Image1->pixmap().cacheKey(), pixmapKey);
        QCOMPARE(about.Label2->size(), authorSize);
        QVERIFY(!about.BitBtn1->icon().isNull());
    }

    // A picture that does not decode leaves the frame empty and the rest of the window whole.
    void brokenPictureLeavesTheRestComplete()
    {
        Tobomne about(QByteArray("not a JPEG"));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY(about.Image1->pixmap().isNull());
        QVERIFY(!about.BitBtn1->icon().isNull());
        QCOMPARE(about.Label3->size(), about.Label3->sizeHint());
    }
};

QTEST_MAIN(TestAboutWindow)
#include "tst_AboutMe.moc"
