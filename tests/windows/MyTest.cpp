// The main window on the offscreen platform: panels, mouse, menus, colours and the win prompt.
#include "My.h"
#include "BoardGeometry.h"
#include "BoardPanel.h"
#include "BoardText.h"
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "Solvability.h"
#include "WindowTexts.h"

#include <QAction>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace divavadi;

namespace {

// Drives the main window with synthesized mouse, key and menu events and compares the panels on
// screen with the game behind them. Boards are written as text, four rows split by slashes with a
// dot for the blank, and the random source yields 0, so deals repeat exactly. Panel indices belong
// to tiles, not cells: tile n is panel n - 1 wherever it lies, and the blank comes last. Where a
// dialog is expected, its answerer is armed before the action that opens it, and what it saw is
// checked afterwards.
Game gameAt(const char* board)
{
    const auto layout = parseBoard(board);
    Q_ASSERT(layout);
    return Game::fromLayout(*layout, [] { return 0U; });
}

}  // namespace

class MyTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private:
    // Activates the window before the key is sent, so that a test can press a shortcut straight
    // after a dialog has closed.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        activate();
        QTest::keyClick(form.get(), key, modifiers);
    }
    void click(int panelIndex, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(form->boardPanel(panelIndex), button);
    }
    // Holds the widgets against the game's own record of which cell each panel is on, so a move
    // made in the game but not on screen, or the reverse, shows up. A failed comparison returns
    // from this helper alone; the calling test is marked failed but runs on.
    void verifyPanelsMatchGame()
    {
        for (int i = 0; i < PanelCount; ++i) {
            QCOMPARE(form->boardPanel(i)->geometry(), cellRect(form->game().cellOfPanel(i)));
        }
    }

private slots:
    void cleanup()
    {
        // The main window goes first, since it is still visible and would itself be reported as
        // left open.
        form.reset();
        verifyNoWindowLeftOpen();
    }

    void windowAsDesigned()
    {
        open();
        QCOMPARE(form->windowTitle(), QStringLiteral("Така собі Іграшка..."));
        // The literal size is pinned at compile time, so changing the constants stops the build
        // here; the next check ties the real widget to them.
        static_assert(ClientWidth == 264 && ClientHeight == 269);
        QCOMPARE(form->clientArea()->size(), QSize(ClientWidth, ClientHeight));
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form->clientArea()->y(), form->menuBar()->height());
        QCOMPARE(form->formColor(), QApplication::palette().color(QPalette::Button));
    }

    void panelsStartInPlace()
    {
        open();
        verifyPanelsMatchGame();
        // Panel101 ... Panel116 as the window is designed, each 40 x 40.
        const QPoint designed[PanelCount] = {
            {176, 176},  // tile 1 on cell 15
            {136, 136},  // tile 2 on cell 10
            {136, 56},  // tile 3 at home on cell 2
            {96, 176},  // tile 4 on cell 13
            {56, 96},  // tile 5 at home on cell 4
            {176, 96},  // tile 6 on cell 7
            {136, 176},  // tile 7 on cell 14
            {96, 96},  // tile 8 on cell 5
            {56, 136},  // tile 9 at home on cell 8
            {176, 136},  // tile 10 on cell 11
            {96, 56},  // tile 11 on cell 1
            {96, 136},  // tile 12 on cell 9
            {136, 96},  // tile 13 on cell 6
            {56, 56},  // tile 14 on cell 0
            {176, 56},  // tile 15 on cell 3
            {56, 176},  // the blank on cell 12
        };
        // The check against the game relies on cellRect; these literal positions test cellRect
        // itself. Cells are 40 apart from (56, 56): cell 9 is row 2, column 1, hence x = 56 + 40
        // and y = 56 + 80, which is {96, 136}.
        for (int i = 0; i < PanelCount; ++i) {
            QCOMPARE(form->boardPanel(i)->geometry(), QRect(designed[i], QSize(40, 40)));
        }
        // Stops before the blank, which has no number. Names run from Panel101 for tile 1 to
        // Panel115 for tile 15.
        for (int i = 0; i < BlankIndex; ++i) {
            QCOMPARE(form->boardPanel(i)->text(), QString::number(i + 1));
            QCOMPARE(form->boardPanel(i)->objectName(), QStringLiteral("Panel%1").arg(101 + i));
            QVERIFY(form->boardPanel(i)->font().bold());
            QCOMPARE(form->boardPanel(i)->font().pixelSize(), 16);
        }
        QVERIFY(form->boardPanel(BlankIndex)->text().isEmpty());
        // The blank is a real, shown widget without text, so it receives clicks like a tile does.
        QVERIFY(form->boardPanel(BlankIndex)->isVisible());
    }

    // The blank starts on cell 12, so only tile 9 above it and tile 4 to its right can move. A
    // refused tile still counts as a move and beeps once, while a click on the blank does neither.
    void mouse_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("board");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("beeps");

        const QString start = QStringLiteral("14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1");
        QTest::newRow("tile 4 slides left")
            << 3 << false << "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / 4 . 7 1" << 1 << 0;
        QTest::newRow("tile 9 slides down")
            << 8 << false << "14 11 3 15 / 5 8 13 6 / . 12 2 10 / 9 4 7 1" << 1 << 0;
        QTest::newRow("tile 1 is refused") << 0 << false << start << 1 << 1;
        QTest::newRow("blank does nothing") << BlankIndex << false << start << 0 << 0;
        QTest::newRow("double click on a refused tile beeps once") << 0 << true << start << 1 << 1;
        QTest::newRow("double click on a movable tile moves it once")
            << 3 << true << "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / 4 . 7 1" << 1 << 0;
    }
    void mouse()
    {
        QFETCH(int, panel);
        QFETCH(bool, doubleClick);
        QFETCH(QString, board);
        QFETCH(int, moves);
        QFETCH(int, beeps);
        open();
        if (doubleClick) {
            // Through the window, as the platform delivers it: press, release, double click, release.
            BoardPanel* target = form->boardPanel(panel);
            QTest::mouseDClick(
                form->windowHandle(), Qt::LeftButton, {}, target->mapTo(form.get(), target->rect().center()));
        } else {
            click(panel);
        }
        // The fetched columns board and beeps hide the fixture's members of the same names, so the
        // actual values need this-> here and below.
        QCOMPARE(this->board(), board);
        QCOMPARE(form->game().moveCount(), moves);
        QCOMPARE(this->beeps, beeps);
        verifyPanelsMatchGame();
    }

    // Tile 4 could move at the start, and even a refused click raises the count, so a count of 0
    // shows that no click was handled at all.
    void pressOutsideReleaseIsNoClick()
    {
        open();
        BoardPanel* tile4 = form->boardPanel(3);
        QTest::mousePress(tile4, Qt::LeftButton);
        QTest::mouseRelease(tile4, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(form->game().moveCount(), 0);
    }

    void rightClickOpensPopupAndCountsNothing_data()
    {
        QTest::addColumn<int>("panel");
        QTest::newRow("tile") << 3;
        QTest::newRow("blank") << BlankIndex;
        // No panel has index -1: the row stands for the client area itself, whose point (5, 5)
        // lies outside the cells, which begin at (56, 56).
        QTest::newRow("margin") << -1;
    }
    void rightClickOpensPopupAndCountsNothing()
    {
        QFETCH(int, panel);
        open();
        QWidget* target = panel < 0 ? form->clientArea() : form->boardPanel(panel);
        const QPoint local(5, 5);
        const QPoint global = target->mapToGlobal(local);
        // In the margin row the click goes to tile 1, which would answer a left click with a count
        // and a beep. Both counters staying at 0 shows that the right button does neither.
        click(panel < 0 ? 0 : panel, Qt::RightButton);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, global);
        QApplication::sendEvent(target, &event);
        QTRY_VERIFY(form->PopupMenu1->isVisible());
        QCOMPARE(form->PopupMenu1->pos(), global);
        // The popup is a top-level window of its own and is closed here so that it does not stay
        // up after the test.
        form->PopupMenu1->hide();
        QCOMPARE(form->game().moveCount(), 0);
        QCOMPARE(beeps, 0);
    }

    void menus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");

        QTest::newRow("N3") << "N3"
                            << "N1"
                            << "&Новая игра"
                            << "F2";
        QTest::newRow("N14") << "N14"
                             << "N2"
                             << "Из&менить"
                             << "F3";
        QTest::newRow("N15") << "N15"
                             << "N2"
                             << "По ум&олчанию"
                             << "Shift+F3";
        QTest::newRow("N5") << "N5"
                            << "N1"
                            << "&Выход"
                            << "Alt+X";
        QTest::newRow("N7") << "N7"
                            << "N6"
                            << "&Справка"
                            << "F1";
        QTest::newRow("N9") << "N9"
                            << "N6"
                            << "&О Программе"
                            << "";
        QTest::newRow("N10") << "N10"
                             << "PopupMenu1"
                             << "&Помощь"
                             << "";
        QTest::newRow("N11") << "N11"
                             << "PopupMenu1"
                             << "&О Программе"
                             << "";
        QTest::newRow("N13") << "N13"
                             << "PopupMenu1"
                             << "&Выход"
                             << "";
    }
    void menus()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        open();
        auto* menu = form->findChild<QMenu*>(parent);
        QVERIFY(menu);
        QAction* action = nullptr;
        // Searches the menu's own actions instead of asking the form for the name, so an action
        // that exists but hangs in another menu is not found.
        for (QAction* a : menu->actions()) {
            if (a->objectName() == name) {
                action = a;
            }
        }
        QVERIFY2(action, qPrintable(name + " is not in " + parent));
        QCOMPARE(action->text(), caption);
        // Portable text spells the keys alike on every platform and in every language; an action
        // without a shortcut gives the empty string.
        QCOMPARE(action->shortcut().toString(QKeySequence::PortableText), shortcut);
    }

    void menuTree()
    {
        open();
        const auto names = [](const QList<QAction*>& actions) {
            QStringList list;
            for (QAction* a : actions) {
                // A submenu is listed by the name of its menu, not of the action that opens it,
                // and a separator gets a trailing dash: N1 yields N3, N2, N4-, N5. The order
                // counts in the comparisons below.
                list << (a->menu() ? a->menu()->objectName() : a->objectName())
                        + (a->isSeparator() ? QStringLiteral("-") : QString());
            }
            return list;
        };
        QCOMPARE(names(form->menuBar()->actions()), QStringList({"N1", "N6"}));
        QCOMPARE(form->N1->title(), QStringLiteral("&Игра"));
        QCOMPARE(form->N2->title(), QStringLiteral("&Цвет фона"));
        QCOMPARE(form->N6->title(), QStringLiteral("&Помощь"));
        QCOMPARE(names(form->N1->actions()), QStringList({"N3", "N2", "N4-", "N5"}));
        QCOMPARE(names(form->N2->actions()), QStringList({"N14", "N15"}));
        QCOMPARE(names(form->N6->actions()), QStringList({"N7", "N8-", "N9"}));
        QCOMPARE(names(form->PopupMenu1->actions()), QStringList({"N10", "N11", "N12-", "N13"}));
    }

    void newGameShortcutShuffles()
    {
        open();
        press(Qt::Key_F2);
        // With a random source of constant 0 both deals are fixed boards. The second differs from
        // the first, so a deal depends on state left by the one before; a change to the shuffling
        // changes these literals.
        QCOMPARE(board(), QStringLiteral("5 7 8 15 / 13 2 3 6 / 12 11 4 1 / . 14 9 10"));
        QCOMPARE(form->game().moveCount(), 0);
        verifyPanelsMatchGame();
        press(Qt::Key_F2);
        QCOMPARE(board(), QStringLiteral("7 11 13 3 / 5 15 2 1 / 8 9 10 4 / 6 12 14 ."));
        verifyPanelsMatchGame();
    }

    void keyboardMovesNoTile()
    {
        open();
        const QString before = board();
        // Tiles 4 and 9 could move here, so an arrow key or the digit 4 would have something to
        // act on; Space and Return are keys that press a focused button.
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space,
                 Qt::Key_Return, Qt::Key_4, Qt::Key_Tab}) {
            press(key);
        }
        QCOMPARE(board(), before);
        QCOMPARE(form->game().moveCount(), 0);
    }

    void colorChooser()
    {
        open();
        const QColor face = QApplication::palette().color(QPalette::Button);
        // Kept from before any change, to show later that the chosen colour reaches the form but
        // not the tiles.
        const QColor tileFace = form->boardPanel(0)->palette().color(QPalette::Button);
        QColor openedOn;

        // Cancel first: nothing changes, and the chooser started on black.
        whenModal([&openedOn](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            openedOn = dialog->currentColor();
            dialog->setCurrentColor(Qt::yellow);
            dialog->reject();
        });
        press(Qt::Key_F3);
        QCOMPARE(openedOn, QColor(Qt::black));
        QCOMPARE(form->formColor(), face);

        whenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            dialog->setCurrentColor(QColor(200, 30, 40));
            dialog->accept();
        });
        press(Qt::Key_F3);
        QCOMPARE(form->formColor(), QColor(200, 30, 40));
        QCOMPARE(form->boardPanel(0)->palette().color(QPalette::Button), tileFace);
        QCOMPARE(form->boardPanel(0)->backgroundRole(), QPalette::Button);

        // Resets the form but not the chooser: the next opening still starts on the colour
        // accepted last, (200, 30, 40), although the form is back to the button face.
        press(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(form->formColor(), face);

        whenModal([&openedOn](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            openedOn = dialog->currentColor();
            dialog->reject();
        });
        press(Qt::Key_F3);
        QCOMPARE(openedOn, QColor(200, 30, 40));
        QCOMPARE(form->formColor(), face);
    }

    void exitCommands()
    {
        open();
        // The fixture counts exits instead of ending the process, so the shortcut and the popup
        // menu's item can be tried one after the other.
        press(Qt::Key_X, Qt::AltModifier);
        QCOMPARE(exits, 1);
        form->N13->trigger();
        QCOMPARE(exits, 2);
    }

    // A command added through the window's one way in needs no guard of its own: while the play-again
    // question holds the lock, neither its shortcut, nor its menu item, nor a trigger from code runs it.
    void newCommandIsLockedWithoutAGuardOfItsOwn()
    {
        open(gameAt("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . 15"));
        int runs = 0;
        QAction* added = form->addCommand(
            form->N6, "N16", QStringLiteral("Ещё"), QKeySequence(Qt::Key_F4), [&runs] { ++runs; });
        // Shows that the shortcut works while nothing is locked; without this, the unchanged count
        // during the prompt would prove nothing.
        press(Qt::Key_F4);
        QCOMPARE(runs, 1);

        bool wasLocked = false;
        whenModal([this, added, &wasLocked](QWidget* modal) {
            // Read while the question is up and checked after it has closed: the lock is released
            // by then.
            wasLocked = locked();
            QTest::keyClick(modal, Qt::Key_F4);
            added->trigger();
            clickButton(qobject_cast<QMessageBox*>(modal), winPromptNo());
        });
        click(14);
        // The lock may be released some time after the click has returned, so this waits for it
        // before trying the command again.
        QTRY_VERIFY(!locked());
        QVERIFY(wasLocked);
        QCOMPARE(runs, 1);
        added->trigger();
        QCOMPARE(runs, 2);
    }

    void winPromptText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The word stays "ходов" whatever the number.
        for (const int count : {0, 1, 2, 21, 62, 1000000}) {
            QTest::addRow("%d", count)
                << count << QStringLiteral("Вы сделали %1 ходов. Хотите сыграть еще?").arg(count);
        }
    }
    void winPromptText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        // The qualifier is needed because this test has the name of the function it checks and
        // would hide it.
        QCOMPARE(divavadi::winPromptText(count), text);
    }

    // The tile takes the blank's rectangle and the blank the tile's: tile 9 slides down from cell 8.
    void moveTradesRectangles()
    {
        open();
        click(8);
        QCOMPARE(form->boardPanel(8)->geometry(), QRect(56, 176, 40, 40));
        QCOMPARE(form->boardPanel(BlankIndex)->geometry(), QRect(56, 136, 40, 40));
    }

    void winPrompt_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("no keeps the solved board") << winPromptNo();
        QTest::newRow("yes deals a new game") << winPromptYes();
    }
    void winPrompt()
    {
        QFETCH(QString, answer);
        open(gameAt("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . 15"));
        click(0);  // refused: counts, beeps, no prompt yet
        QCOMPARE(beeps, 1);

        SeenBox seen;
        bool drawnBeforePrompt = false;
        bool transientForMain = false;
        // The answerer only records, apart from checking the box's type: a check that fails inside
        // it returns from the lambda, not from the test.
        whenModal([this, answer, &seen, &drawnBeforePrompt, &transientForMain](QWidget* modal) {
            // Cell 14 is at (136, 176): tile 15 must already lie there when the question appears,
            // or the player would be asked before seeing the solved board.
            drawnBeforePrompt = form->boardPanel(14)->geometry() == QRect(136, 176, 40, 40);
            // The prompt has to belong to the main window, which lets a window manager keep it in
            // front.
            transientForMain = modal->windowHandle()->transientParent() == form->windowHandle();
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seen = SeenBox(box);
            clickButton(box, answer);
        });
        click(14);
        QTRY_VERIFY(!locked());
        QCOMPARE(seen.title, QStringLiteral("Confirm"));
        // Two moves: the refused click on tile 1 and the slide of tile 15 that solved the board.
        QCOMPARE(seen.text, divavadi::winPromptText(2));
        QCOMPARE(seen.icon, QMessageBox::Question);
        // The one pin of the buttons' captions and access keys: every other test asks WindowTexts.h.
        QCOMPARE(seen.buttons, QStringList({"&Yes", "&No"}));
        QCOMPARE(seen.defaultButton, winPromptYes());
        QCOMPARE(seen.escapeButton, winPromptNo());
        QVERIFY(drawnBeforePrompt);
        QVERIFY(transientForMain);

        // Declining keeps both the solved board and its count of 2. Accepting must give a board
        // that is not solved yet but can be, with the count back at 0.
        if (answer == winPromptNo()) {
            QCOMPARE(board(), QStringLiteral("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 ."));
            QCOMPARE(form->game().moveCount(), 2);
        } else {
            QVERIFY(board() != QStringLiteral("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 ."));
            QVERIFY(isSolvable(form->game().layout()));
            QCOMPARE(form->game().moveCount(), 0);
        }
        verifyPanelsMatchGame();
    }
};

QTEST_MAIN(MyTest)
#include "MyTest.moc"
