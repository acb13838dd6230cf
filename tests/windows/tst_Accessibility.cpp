// What assistive technology sees of the board: names, positions and the press action of each panel.
#include "BoardPanel.h"
#include "MainWindowFixture.h"
#include "My.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMenuBar>
#include <QtTest>

#include <memory>

using namespace divavadi;

// Drives the board through Qt's accessible interfaces instead of mouse events, then compares what
// they report with the game's own state. Each test runs on a form opened by init and destroyed by
// cleanup. Names belong to the panel and stay with it, while descriptions give the cell it stands
// on, so a move must change the descriptions of both the tile and the blank.
class TestAccessibility : public QObject, private MainWindowFixture {
    Q_OBJECT

private:
    // Qt's accessibility cache owns the returned interface, so callers must not delete it.
    static QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
    QString name(int panel) const { return of(form->boardPanel(panel))->text(QAccessible::Name); }
    QString where(int panel) const { return of(form->boardPanel(panel))->text(QAccessible::Description); }
    void press(int panel)
    {
        of(form->boardPanel(panel))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

private slots:
    void init() { open(); }
    void cleanup() { form.reset(); }

    void panelsNameThemselves()
    {
        // Panel indexes start at 0 and spoken numbers at 1: panel 3 is tile 4. The blank comes
        // after the tiles, at BlankIndex.
        for (int i = 0; i < BlankIndex; ++i) {
            QCOMPARE(name(i), QString::number(i + 1));
            QCOMPARE(of(form->boardPanel(i))->role(), QAccessible::Button);
        }
        QCOMPARE(name(BlankIndex), QStringLiteral("Пустая клетка"));
        QCOMPARE(where(0), QStringLiteral("Ряд 4, столбец 4"));  // tile 1 starts on the last cell
        QCOMPARE(where(BlankIndex), QStringLiteral("Ряд 4, столбец 1"));
    }

    void pressActsAsALeftClick()
    {
        QCOMPARE(of(form->boardPanel(3))->actionInterface()->actionNames(),
            QStringList {QAccessibleActionInterface::pressAction()});
        press(3);  // tile 4, right of the blank
        QCOMPARE(form->game().moveCount(), 1);
        // Cells count from 0, row by row, four to a row: 12 / 4 = 3 and 12 % 4 = 0, spoken as row
        // 4, column 1. The blank takes the tile's old cell, 13, which is column 2.
        QCOMPARE(form->game().cellOfPanel(3), 12);
        QCOMPARE(name(3), QStringLiteral("4"));
        QCOMPARE(where(3), QStringLiteral("Ряд 4, столбец 1"));
        QCOMPARE(where(BlankIndex), QStringLiteral("Ряд 4, столбец 2"));

        press(0);  // tile 1 cannot move
        QCOMPARE(beeps, 1);
        // A refused press beeps and still counts, so the count goes from 1 to 2; pressing the
        // blank below changes neither number.
        QCOMPARE(form->game().moveCount(), 2);

        press(BlankIndex);  // as with the mouse, the blank does nothing
        QCOMPARE(form->game().moveCount(), 2);
        QCOMPARE(beeps, 1);
    }

    void disabledWindowIgnoresPress()
    {
        form->setEnabled(false);
        press(3);
        QCOMPARE(form->game().moveCount(), 0);
    }

    void windowsAndMenusKeepTheirCaptions()
    {
        QCOMPARE(of(form.get())->text(QAccessible::Name), QStringLiteral("Така собі Іграшка..."));
        QAccessibleInterface* bar = of(form->MainMenu1);
        QVERIFY(bar);
        QCOMPARE(bar->childCount(), 2);
        // The menu is titled «&Игра»; the access key's ampersand must not reach the spoken name.
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Игра"));
        QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("Помощь"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_Accessibility.moc"
