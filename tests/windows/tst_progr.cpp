// The help-wait window on the offscreen platform: shown, it is laid out and its sequence has begun.
#include "progr.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

using namespace divavadi;

class TestHelpWaitWindow : public QObject {
    Q_OBJECT

private slots:
    // The label is sized on show, not when the window is made: a shown window must show all of its text.
    void shownWindowFitsItsTextAndStartsTheSequence()
    {
        QWidget mainWindow;
        TForm2 form(&mainWindow);
        QVERIFY(!form.Timer1->isActive());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QCOMPARE(form.Label1->size(), form.Label1->sizeHint());
        const QFontMetrics metrics(form.Label1->font());
        QVERIFY(form.Label1->width() >= metrics.horizontalAdvance(form.Label1->text()));
        QVERIFY(form.Label1->geometry().right() < form.width());
        QCOMPARE(form.ProgressBar1->value(), 5);
        QVERIFY(form.Timer1->isActive());
    }
};

QTEST_MAIN(TestHelpWaitWindow)
#include "tst_progr.moc"
