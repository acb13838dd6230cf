// What assistive technology sees of the board: names, positions, and the press action of each panel,
// refused like a click while the main window is locked.
#include "BoardPanel.h"
#include "BoardText.h"
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "My.h"
#include "progr.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QColorDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QtTest>

#include <memory>

using namespace divavadi;

namespace {

Game oneMoveFromSolved()
{
    const auto layout = parseBoard("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . 15");
    Q_ASSERT(layout);
    return Game::fromLayout(*layout, [] { return 0U; });
}

}  // namespace

class TestAccessibility : public QObject, private MainWindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<TForm2> help;

    static QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
    QString name(int panel) const { return of(form->boardPanel(panel))->text(QAccessible::Name); }
    QString where(int panel) const { return of(form->boardPanel(panel))->text(QAccessible::Description); }
    void press(int panel)
    {
        of(form->boardPanel(panel))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

private slots:
    void init() { open(); }
    void cleanup()
    {
        help.reset();
        form.reset();
        verifyNoWindowLeftOpen();
    }

    void panelsNameThemselves()
    {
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
        QCOMPARE(form->game().cellOfPanel(3), 12);
        QCOMPARE(name(3), QStringLiteral("4"));
        QCOMPARE(where(3), QStringLiteral("Ряд 4, столбец 1"));
        QCOMPARE(where(BlankIndex), QStringLiteral("Ряд 4, столбец 2"));

        press(0);  // tile 1 cannot move
        QCOMPARE(beeps, 1);
        QCOMPARE(form->game().moveCount(), 2);

        press(BlankIndex);  // as with the mouse, the blank does nothing
        QCOMPARE(form->game().moveCount(), 2);
        QCOMPARE(beeps, 1);
    }

    // A winning press is a click like any other: it returns with the question up, not once it is answered.
    void winningPressReturnsBeforeTheAnswer()
    {
        open(oneMoveFromSolved());
        bool answered = false;
        whenModal([&answered](QWidget* modal) {
            answered = true;
            clickButton(qobject_cast<QMessageBox*>(modal), QStringLiteral("&No"));
        });
        press(14);  // tile 15 home
        QVERIFY2(!answered, "the press returned only after the question was answered");
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Вы сделали 1 ходов. Хотите сыграть еще?"));
        QVERIFY(locked());
        QTRY_VERIFY(answered);
        QTRY_VERIFY(!locked());
        QCOMPARE(board(), QStringLiteral("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 ."));
    }

    // From one move short of solved: each lock in turn, and under it presses on tiles that the blank
    // could take, which must change nothing.
    void pressChangesNothingWhileLocked_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QString>("board");  // while locked
        QTest::addColumn<int>("moves");
        // Tile 12 stands above the blank once tile 15 has gone home.
        QTest::newRow("win prompt") << "win prompt"
                                    << "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 ." << 1;
        QTest::newRow("colour chooser") << "colour chooser"
                                        << "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . 15" << 0;
        QTest::newRow("help") << "help"
                              << "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . 15" << 0;
    }
    void pressChangesNothingWhileLocked()
    {
        QFETCH(QString, lock);
        QFETCH(QString, board);
        QFETCH(int, moves);
        open(oneMoveFromSolved());
        help = std::make_unique<TForm2>(form.get());
        form->setHelpWindow(help.get());

        QString seenBoard;
        int seenMoves = -1;
        int seenBeeps = -1;
        int boxes = -1;
        const auto pressWhileLocked = [&] {
            press(11);  // tile 12
            press(10);  // tile 11
            press(13);  // tile 14
            press(0);  // tile 1: refused, were it let through, with a beep
            seenBoard = this->board();
            seenMoves = form->game().moveCount();
            seenBeeps = beeps;
            boxes = 0;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                boxes += qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible() ? 1 : 0;
            }
        };
        if (lock == QLatin1String("help")) {
            form->N7->trigger();
            pressWhileLocked();
            help->Timer1->stop();
        } else {
            whenModal([&pressWhileLocked](QWidget* modal) {
                pressWhileLocked();
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    clickButton(box, QStringLiteral("&No"));
                } else {
                    qobject_cast<QDialog*>(modal)->reject();
                }
            });
            if (lock == QLatin1String("win prompt")) {
                press(14);  // tile 15 home
            } else {
                form->N14->trigger();
            }
            QTRY_VERIFY(seenMoves >= 0);
        }
        QCOMPARE(seenBoard, board);
        QCOMPARE(seenMoves, moves);
        QCOMPARE(seenBeeps, 0);
        QCOMPARE(boxes, lock == QLatin1String("win prompt") ? 1 : 0);
    }

    void windowsAndMenusKeepTheirCaptions()
    {
        QCOMPARE(of(form.get())->text(QAccessible::Name), QStringLiteral("Така собі Іграшка..."));
        QAccessibleInterface* bar = of(form->MainMenu1);
        QVERIFY(bar);
        QCOMPARE(bar->childCount(), 2);
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Игра"));
        QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("Помощь"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "AccessibilityTest.moc"
