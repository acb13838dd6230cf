// The windows at the screen's scale factor (QT_SCALE_FACTOR): logical sizes stay, device pixels scale.
#include "AboutMe.h"
#include "BoardGeometry.h"
#include "BoardPanel.h"
#include "MainWindowFixture.h"
#include "My.h"
#include "progr.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

using namespace divavadi;

// Checks the main, About and help windows at the scale given by QT_SCALE_FACTOR. initTestCase
// reads the factor once, and the tests then compare it with what Qt reports. Widget sizes and
// positions are expected unchanged in logical pixels, while grabbed pixmaps, whose size counts
// device pixels, must grow by the factor. Each window is exposed before it is measured, and its
// labels are then checked for clipping.
class ScalingTest : public QObject {
    Q_OBJECT

private:
    qreal factor = 1.0;

    // No label's text is wider or taller than the room it has.
    static void verifyNoLabelClipped(const QWidget* window)
    {
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            // findChildren also descends into separate windows parented to this one; their labels
            // are not laid out in it.
            if (label->text().isEmpty() || label->window() != window) {
                continue;
            }
            const QSize needed = label->fontMetrics().size(Qt::TextSingleLine, label->text());
            QVERIFY2(needed.width() <= label->contentsRect().width()
                    && needed.height() <= label->contentsRect().height(),
                qPrintable(label->objectName() + ": " + label->text()));
            const QRect inWindow(label->mapTo(window, QPoint(0, 0)), label->size());
            QVERIFY2(
                window->rect().contains(inWindow), qPrintable(label->objectName() + " runs off the window"));
        }
    }

private slots:
    void cleanup() { verifyNoWindowLeftOpen(); }
    void initTestCase()
    {
        bool ok = false;
        // Unset counts as 1; text that is no number clears ok, and the failure here keeps the
        // tests from running.
        factor = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble(&ok);
        QVERIFY(ok);
    }

    void mainWindow()
    {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.devicePixelRatio(), factor);
        QCOMPARE(form.clientArea()->size(), QSize(ClientWidth, ClientHeight));
        // Tile 1's cell in the deal, in logical pixels at any scale.
        const Layout tiles = form.game().layout();
        // The index at which value 1 stands in the layout is its cell number; panel 0 carries tile
        // 1.
        const int cellOfTile1 = static_cast<int>(std::find(tiles.begin(), tiles.end(), 1) - tiles.begin());
        QCOMPARE(form.boardPanel(0)->geometry(), cellRect(cellOfTile1));

        const QPixmap shot = form.clientArea()->grab();
        QCOMPARE(shot.size(), QSize(qRound(ClientWidth * factor), qRound(ClientHeight * factor)));
        QCOMPARE(shot.devicePixelRatio(), factor);
        verifyNoLabelClipped(&form);
    }

    void otherWindows()
    {
        TForm1 form;
        Tobomne about;
        // Declared after its parent form, so it is destroyed first and form does not delete a
        // stack object.
        TForm2 help(&form);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.size(), QSize(320, 340));
        QCOMPARE(about.Image1->size(), QSize(217, 153));
        // At a factor of 1.5 the grab must be 480 by 510.
        QCOMPARE(about.grab().size(), QSize(qRound(320 * factor), qRound(340 * factor)));
        verifyNoLabelClipped(&about);

        help.show();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        // Showing the window starts its timer; stopped, it can't advance the sequence to its modal
        // box during the checks.
        help.Timer1->stop();
        QCOMPARE(help.ProgressBar1->geometry(), QRect(56, 24, 150, 13));
        verifyNoLabelClipped(&help);
    }
};

QTEST_MAIN(ScalingTest)
#include "ScalingTest.moc"
