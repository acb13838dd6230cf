// What assistive technology sees and hears of the windows: the board as a table of cells, the events a move,
// a refusal and a deal send, locks and modal boxes refusing every accessibility action, and the names.
#include "AboutMe.h"
#include "AccessibleEvents.h"
#include "AccessibleFactory.h"
#include "AccessibleTexts.h"
#include "BoardPanel.h"
#include "BoardText.h"
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "My.h"
#include "WindowTexts.h"
#include "progr.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace divavadi;

namespace {

Game gameAt(const char* board)
{
    const auto layout = parseBoard(board);
    Q_ASSERT(layout);
    return Game::fromLayout(*layout, [] { return 0U; });
}

const char* const Start = "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / . 4 7 1";
const char* const OneMoveFromSolved = "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 . 15";

// What an event said, read while it is sent: the event and its interface are gone afterwards.
struct Heard {
    QAccessible::Event type;
    QAccessibleInterface* iface;
    QString name;
    bool disabledChanged;
    // The keyboard focus was inside the application-modal box, which had taken it, when this was sent.
    bool modalFocused;
};

std::vector<Heard> heard;

void hear(QAccessibleEvent& event)
{
    QAccessibleInterface* iface = event.accessibleInterface();
    const bool disabled = event.type() == QAccessible::StateChanged
        && static_cast<QAccessibleStateChangeEvent&>(event).changedStates().disabled;
    const QWidget* modal = QApplication::activeModalWidget();
    const QWidget* focus = QApplication::focusWidget();
    const bool modalFocused = modal != nullptr && focus != nullptr && modal->isAncestorOf(focus);
    const QString name = iface != nullptr ? iface->text(QAccessible::Name) : QString();
    heard.push_back({event.type(), iface, name, disabled, modalFocused});
}

QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

}  // namespace

class AccessibilityTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<TForm2> help;
    std::unique_ptr<Tobomne> about;

    QAccessibleInterface* table() const { return of(form->clientArea()); }
    QAccessibleInterface* cell(int index) const { return table()->child(index); }
    void press(QAccessibleInterface* iface)
    {
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    void pressCell(int index) { press(cell(index)); }
    // The board as its cells name it, in the board text's form.
    QString boardRead() const
    {
        QStringList rows;
        for (int row = 0; row < 4; ++row) {
            QStringList names;
            for (int column = 0; column < 4; ++column) {
                const QString name = cell(row * 4 + column)->text(QAccessible::Name);
                names << (name == spoken::blankName() ? QStringLiteral(".") : name);
            }
            rows << names.join(QLatin1Char(' '));
        }
        return rows.join(QStringLiteral(" / "));
    }
    // The events of one kind, in order.
    static std::vector<Heard> heardOf(QAccessible::Event type)
    {
        std::vector<Heard> found;
        for (const Heard& event : heard) {
            if (event.type == type) {
                found.push_back(event);
            }
        }
        return found;
    }
    void openHelpAndAbout()
    {
        help = std::make_unique<TForm2>(form.get());
        form->setHelpWindow(help.get());
        about = std::make_unique<Tobomne>(Tobomne::embeddedPicture(), form.get());
        form->setAboutWindow(about.get());
    }

private slots:
    void initTestCase()
    {
        installAccessibleInterfaces();
        watchAccessibleEvents(hear);
    }
    void init()
    {
        open();
        heard.clear();
    }
    void cleanup()
    {
        about.reset();
        help.reset();
        form.reset();
        verifyNoWindowLeftOpen();
    }

    void boardIsATableOfCellsInReadingOrder()
    {
        QAccessibleInterface* board = table();
        QCOMPARE(board->role(), QAccessible::Table);
        QCOMPARE(board->text(QAccessible::Name), QStringLiteral("Игровое поле"));
        QCOMPARE(board->childCount(), 16);
        QAccessibleTableInterface* grid = board->tableInterface();
        QVERIFY(grid);
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->columnCount(), 4);
        QCOMPARE(boardRead(), QString::fromLatin1(Start));
        for (int index = 0; index < 16; ++index) {
            QAccessibleInterface* square = cell(index);
            QCOMPARE(square->role(), QAccessible::Cell);
            QCOMPARE(square->parent(), board);
            QCOMPARE(board->indexOfChild(square), index);
            QCOMPARE(grid->cellAt(index / 4, index % 4), square);
            QAccessibleTableCellInterface* place = square->tableCellInterface();
            QVERIFY(place);
            QCOMPARE(place->rowIndex(), index / 4);
            QCOMPARE(place->columnIndex(), index % 4);
            QCOMPARE(place->table(), board);
            QCOMPARE(square->text(QAccessible::Description),
                QStringLiteral("ряд %1, столбец %2").arg(index / 4 + 1).arg(index % 4 + 1));
            // Where the tile standing there is drawn, so that a reader's review and pointer find it.
            const QPoint centre = square->rect().center();
            QCOMPARE(board->childAt(centre.x(), centre.y()), square);
            QCOMPARE(form->clientArea()->childAt(form->clientArea()->mapFromGlobal(centre)),
                static_cast<QWidget*>(form->boardPanel(
                    index == 12 ? BlankIndex : square->text(QAccessible::Name).toInt() - 1)));
            QCOMPARE(square->actionInterface()->actionNames(),
                QStringList {QAccessibleActionInterface::pressAction()});
            QVERIFY(!square->state().disabled);
        }
        QCOMPARE(cell(12)->text(QAccessible::Name), QStringLiteral("Пусто"));
        // Off the board: a cell of no place, which no child is, with no extent and nothing to press. Qt's
        // AT-SPI adaptor reads the extent of whatever it is given, so a null here ended the game.
        for (const auto& [row, column] : {std::pair {4, 0}, {0, -1}, {-1, 0}, {0, 4}, {INT_MAX, INT_MIN}}) {
            QAccessibleInterface* off = grid->cellAt(row, column);
            QVERIFY2(off != nullptr, qPrintable(QStringLiteral("(%1, %2)").arg(row).arg(column)));
            QCOMPARE(board->indexOfChild(off), -1);
            QVERIFY(off->tableCellInterface());
            QCOMPARE(off->tableCellInterface()->rowExtent(), 0);
            QCOMPARE(off->tableCellInterface()->columnExtent(), 0);
            QCOMPARE(off->tableCellInterface()->rowIndex(), -1);
            QVERIFY(!off->tableCellInterface()->isSelected());
            QVERIFY(!off->actionInterface());
            QVERIFY(off->text(QAccessible::Name).isEmpty());
        }
    }

    // The cells are the one way to the tiles: a panel is no child of the table and offers nothing to press,
    // so no caller has a second path that could say or do other than the cell.
    void panelsOfferNothingOfTheirOwn()
    {
        for (int i = 0; i < CellCount; ++i) {
            QAccessibleInterface* panel = of(form->boardPanel(i));
            QVERIFY(panel);
            QVERIFY2(panel->role() != QAccessible::Button, qPrintable(QStringLiteral("panel %1").arg(i)));
            QAccessibleActionInterface* actions = panel->actionInterface();
            const QStringList offered = actions != nullptr ? actions->actionNames() : QStringList();
            QVERIFY2(offered.isEmpty(),
                qPrintable(QStringLiteral("panel %1 offers %2").arg(i).arg(offered.join(QLatin1Char(' ')))));
            QCOMPARE(table()->indexOfChild(panel), -1);
        }
        for (int index = 0; index < table()->childCount(); ++index) {
            QCOMPARE(cell(index)->object(), nullptr);
        }
    }

    // A winning press is a click like any other: it returns with the question up, not once it is answered.
    void winningPressReturnsBeforeTheAnswer()
    {
        open(gameAt(OneMoveFromSolved));
        bool answered = false;
        whenModal([&answered](QWidget* modal) {
            answered = true;
            clickButton(qobject_cast<QMessageBox*>(modal), winPromptNo());
        });
        pressCell(15);  // tile 15 home
        QVERIFY2(!answered, "the press returned only after the question was answered");
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->text(), winPromptText(1));
        QVERIFY(locked());
        QTRY_VERIFY(answered);
        QTRY_VERIFY(!locked());
        QCOMPARE(board(), QStringLiteral("1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 ."));
    }

    void windowsAndMenusKeepTheirCaptions()
    {
        QCOMPARE(of(form.get())->text(QAccessible::Name), mainWindowTitle());
        QAccessibleInterface* bar = of(form->MainMenu1);
        QVERIFY(bar);
        QCOMPARE(bar->childCount(), 2);
        QCOMPARE(bar->child(0)->text(QAccessible::Name), QStringLiteral("Игра"));
        QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("Помощь"));
    }

    // Presses on cells, as a click on the tile there: a move renames the two cells, a refusal beeps, the
    // blank does nothing; each counts as the mouse counts.
    void cellPressActsAsAClick_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("beeps");
        QTest::newRow("tile 4, right of the blank")
            << 13 << "14 11 3 15 / 5 8 13 6 / 9 12 2 10 / 4 . 7 1" << 1 << 0;
        QTest::newRow("tile 9, above it") << 8 << "14 11 3 15 / 5 8 13 6 / . 12 2 10 / 9 4 7 1" << 1 << 0;
        QTest::newRow("tile 1, far from it") << 15 << Start << 1 << 1;
        QTest::newRow("the blank") << 12 << Start << 0 << 0;
    }
    void cellPressActsAsAClick()
    {
        QFETCH(int, cell);
        QFETCH(QString, after);
        QFETCH(int, moves);
        QFETCH(int, beeps);
        pressCell(cell);
        QCOMPARE(boardRead(), after);
        QCOMPARE(board(), after);
        QCOMPARE(form->game().moveCount(), moves);
        QCOMPARE(this->beeps, beeps);
    }

    // One key, one click: Orca 43 presses a cell and, for the same key, its own mouse click then reaches the
    // cell's centre (it had found the pointer slow to move). That click is the press's; any other mouse
    // click counts as ever. Through the window, as the platform delivers the mouse.
    void screenReadersOwnClickCountsOnce_data()
    {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QPoint>("offCentre");
        QTest::addColumn<QPoint>("pointerFirst");
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("beeps");
        // The refusal the press said, said again once its click is over (a reader cuts it on hearing of the
        // click); a move is not, as its reading would be cut.
        QTest::addColumn<QString>("saidAgain");
        // Tile 1 on cell 15 cannot move; tile 4 on cell 13 can.
        // pointerFirst: where the pointer was over the board before it reached the click, from the centre.
        const QPoint none;
        const QString refused = QStringLiteral("Эту фишку нельзя сдвинуть");
        const QString nothing;
        QTest::newRow("refused tile, its click at the centre")
            << 15 << 15 << none << none << 1 << 1 << refused;
        QTest::newRow("refused tile, a pixel off") << 15 << 15 << QPoint(-1, 0) << none << 1 << 1 << refused;
        QTest::newRow("moved tile, its click on the blank left behind")
            << 13 << 13 << none << none << 1 << 0 << nothing;
        QTest::newRow("a click off the centre is a click of its own")
            << 15 << 15 << QPoint(15, 0) << none << 2 << 2 << nothing;
        QTest::newRow("the pointer on another tile first")
            << 15 << 15 << none << QPoint(-25, -25) << 2 << 2 << nothing;
        QTest::newRow("the pointer on the margin first")
            << 15 << 15 << none << QPoint(0, 22) << 2 << 2 << nothing;
        QTest::newRow("another tile's centre") << 15 << 0 << none << none << 2 << 2 << nothing;
    }
    void screenReadersOwnClickCountsOnce()
    {
        QFETCH(int, pressed);
        QFETCH(int, clicked);
        QFETCH(QPoint, offCentre);
        QFETCH(QPoint, pointerFirst);
        QFETCH(int, moves);
        QFETCH(int, beeps);
        QFETCH(QString, saidAgain);
        QWindow* window = form->windowHandle();
        const auto inWindow = [this](int cell, QPoint offset) {
            for (int index = 0; index < PanelCount; ++index) {
                const BoardPanel* panel = form->boardPanel(index);
                if (panel->cell() == cell) {
                    return panel->mapTo(form.get(), panel->rect().center() + offset);
                }
            }
            return QPoint();
        };
        pressCell(pressed);
        if (!pointerFirst.isNull()) {
            QTest::mouseMove(window, inWindow(clicked, pointerFirst));
        }
        QTest::mouseMove(window, inWindow(clicked, offCentre));
        heard.clear();
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(clicked, offCentre));
        QCOMPARE(form->game().moveCount(), moves);
        QCOMPARE(this->beeps, beeps);
        const auto shown = heardOf(QAccessible::ObjectShow);
        if (!saidAgain.isEmpty()) {
            QCOMPARE(shown.size(), std::size_t {1});
            QCOMPARE(shown[0].name, saidAgain);
        } else if (moves == 1) {
            QVERIFY(shown.empty());
        }
        // The next key is a click of its own, with its own late mouse click (on a refused tile, one more;
        // on the blank the moved tile left, none).
        pressCell(pressed);
        QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(pressed, QPoint()));
        QCOMPARE(form->game().moveCount(), moves + (form->game().cellOfPanel(BlankIndex) == pressed ? 0 : 1));
    }

    // Two presses of a refused tile in a row, each followed by the reader's own late click only after the
    // second (Orca 43 sends its clicks once its key handler returns): two clicks, not three.
    void screenReadersOwnClicksAfterTwoPressesCountTwice()
    {
        QWindow* window = form->windowHandle();
        const BoardPanel* refused = nullptr;  // tile 1, on cell 15
        for (int index = 0; index < PanelCount; ++index) {
            if (form->boardPanel(index)->cell() == 15) {
                refused = form->boardPanel(index);
            }
        }
        QVERIFY(refused != nullptr);
        const QPoint centre = refused->mapTo(form.get(), refused->rect().center());
        pressCell(15);
        pressCell(15);
        QTest::mouseMove(window, centre);
        QTest::mouseClick(window, Qt::LeftButton, {}, centre);
        QTest::mouseClick(window, Qt::LeftButton, {}, centre);
        QCOMPARE(form->game().moveCount(), 2);
        QCOMPARE(beeps, 2);
    }

    // What a screen reader hears of: a move gives the focus to the cell the tile now stands on, after
    // renaming both cells; a refusal shows the announcer with its phrase; the blank sends nothing.
    void eventsSayWhatHappened()
    {
        pressCell(13);  // tile 4 to cell 12
        const auto renamed = heardOf(QAccessible::NameChanged);
        QCOMPARE(renamed.size(), std::size_t {2});
        QCOMPARE(renamed[0].iface, cell(13));
        QCOMPARE(renamed[0].name, QStringLiteral("Пусто"));
        QCOMPARE(renamed[1].iface, cell(12));
        QCOMPARE(renamed[1].name, QStringLiteral("4"));
        auto focus = heardOf(QAccessible::Focus);
        QCOMPARE(focus.size(), std::size_t {1});
        QCOMPARE(focus[0].iface, cell(12));
        QCOMPARE(heard.back().type, QAccessible::Focus);
        QVERIFY(heardOf(QAccessible::ObjectShow).empty());

        // Back again: the focus goes to the other cell, so a reader never sees the same focus twice running.
        heard.clear();
        pressCell(12);
        focus = heardOf(QAccessible::Focus);
        QCOMPARE(focus.size(), std::size_t {1});
        QCOMPARE(focus[0].iface, cell(13));
        QCOMPARE(focus[0].name, QStringLiteral("4"));

        heard.clear();
        pressCell(15);  // tile 1: refused
        QVERIFY(heardOf(QAccessible::Focus).empty());
        QVERIFY(heardOf(QAccessible::NameChanged).size() <= 1);  // the announcer's, the first time only
        auto shown = heardOf(QAccessible::ObjectShow);
        QCOMPARE(shown.size(), std::size_t {1});
        QCOMPARE(shown[0].iface->role(), QAccessible::Notification);
        QCOMPARE(shown[0].name, QStringLiteral("Эту фишку нельзя сдвинуть"));
        QVERIFY(shown[0].iface->state().invisible);  // heard, never seen
        // A second refusal is a second showing, said again.
        heard.clear();
        pressCell(0);
        QCOMPARE(heardOf(QAccessible::ObjectShow).size(), std::size_t {1});

        heard.clear();
        pressCell(12);  // the blank
        QVERIFY(heard.empty());
    }

    // The winning move is said by the announcer: the win prompt's focus follows at once, and a reader
    // keeps only the latest focus it has not read.
    void winningMoveIsAnnounced()
    {
        open(gameAt(OneMoveFromSolved));
        heard.clear();
        // Answered once the win has been said, and in any case: a failed check leaves no box up.
        whenModal([](QWidget* modal) {
            QTRY_VERIFY(!heardOf(QAccessible::ObjectShow).empty());
            clickButton(qobject_cast<QMessageBox*>(modal), winPromptNo());
        });
        pressCell(15);  // tile 15 home
        // Not before the prompt holds the focus, whose move would cut it.
        QVERIFY(heardOf(QAccessible::ObjectShow).empty());
        QTRY_VERIFY(!locked());
        const auto shown = heardOf(QAccessible::ObjectShow);
        QCOMPARE(shown.size(), std::size_t {1});
        // Its home, cell 14, and the question, in one notification: a reader cuts neither.
        QCOMPARE(
            shown[0].name, QStringLiteral("15, ряд 4, столбец 3. Вы сделали 1 ходов. Хотите сыграть еще?"));
        QCOMPARE(shown[0].iface->role(), QAccessible::Notification);
        QVERIFY2(shown[0].modalFocused, "the win was said before the prompt held the focus");
        // Up to the win, no cell took the focus; once the prompt has gone, the winning cell takes it back.
        for (const Heard& event : heard) {
            if (event.type == QAccessible::ObjectShow) {
                break;
            }
            const bool cellFocused = event.type == QAccessible::Focus && event.iface != nullptr
                && event.iface->role() == QAccessible::Cell;
            QVERIFY2(!cellFocused, "a cell took the focus");
        }
    }

    // The win is said once, however the player moves the focus among the prompt's buttons meanwhile.
    void winIsSaidOnceHoweverTheFocusMoves()
    {
        open(gameAt(OneMoveFromSolved));
        heard.clear();
        whenModal([](QWidget* modal) {
            QTRY_VERIFY(!heardOf(QAccessible::ObjectShow).empty());
            QWidget* before = QApplication::focusWidget();
            for (int tab = 0; tab < 4; ++tab) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTRY_VERIFY(QApplication::focusWidget() != before);
                before = QApplication::focusWidget();
            }
            // The focus events the Tabs sent, and anything they set going, are through before the count.
            QTest::qWait(0);
            QCOMPARE(heardOf(QAccessible::ObjectShow).size(), std::size_t {1});
            clickButton(qobject_cast<QMessageBox*>(modal), winPromptNo());
        });
        pressCell(15);  // tile 15 home
        QTRY_VERIFY(!locked());
        QCOMPARE(heardOf(QAccessible::ObjectShow).size(), std::size_t {1});
    }

    // A deal renames every cell and moves the focus, wherever it was: a reader keeps the review it built of
    // the board until the focus moves, and would read the old deal's rows.
    void dealRenamesEveryCell()
    {
        form->N3->trigger();
        std::vector<Heard> renamed;
        for (const Heard& event : heardOf(QAccessible::NameChanged)) {
            if (event.iface != nullptr && event.iface->role() == QAccessible::Cell) {
                renamed.push_back(event);
            }
        }
        QCOMPARE(renamed.size(), std::size_t {16});
        for (int index = 0; index < 16; ++index) {
            QCOMPARE(renamed[static_cast<std::size_t>(index)].iface, cell(index));
        }
        QCOMPARE(boardRead(), board());
        QVERIFY(boardRead() != QString::fromLatin1(Start));
        // The board holds the focus from the start: the deal gives it to the first cell, which a reader
        // reads with its row, the new one; a second deal in a row gives it back to the board, and so on.
        QAccessibleInterface* before = table();
        for (int deal = 0; deal < 3; ++deal) {
            const auto focus = heardOf(QAccessible::Focus);
            QCOMPARE(focus.size(), std::size_t {1});
            QVERIFY2(focus[0].iface != before, "the deal left the focus where it was");
            QCOMPARE(focus[0].iface, deal % 2 == 0 ? cell(0) : table());
            QVERIFY(focus[0].iface->state().focused);
            QVERIFY(heardOf(QAccessible::ObjectShow).empty());
            before = focus[0].iface;
            heard.clear();
            form->N3->trigger();
        }

        // After a move the focus is on a cell: a deal gives it to the board.
        const int blank = form->game().cellOfPanel(BlankIndex);
        pressCell(blank % 4 > 0 ? blank - 1 : blank + 1);
        heard.clear();
        form->N3->trigger();
        const auto focus = heardOf(QAccessible::Focus);
        QCOMPARE(focus.size(), std::size_t {1});
        QCOMPARE(focus[0].iface, table());
    }

    // Each lock in turn, from one move short of solved: every cell says it cannot be pressed and has no
    // action, presses on tiles that the blank could take change nothing, and all of it is told as it
    // changes; the cells are pressable again once the lock has gone.
    void locksAreSeen_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QString>("board");  // while locked
        QTest::addColumn<int>("moves");
        // Tile 12 stands above the blank once tile 15 has gone home.
        QTest::newRow("win prompt") << "win prompt"
                                    << "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 14 15 ." << 1;
        QTest::newRow("colour chooser") << "colour chooser" << OneMoveFromSolved << 0;
        QTest::newRow("help") << "help" << OneMoveFromSolved << 0;
    }
    void locksAreSeen()
    {
        QFETCH(QString, lock);
        QFETCH(QString, board);
        QFETCH(int, moves);
        open(gameAt(OneMoveFromSolved));
        openHelpAndAbout();
        heard.clear();

        QString seenBoard;
        int seenMoves = -1;
        int seenBeeps = -1;
        int refusedCells = 0;
        int boxes = -1;
        std::size_t lockEvents = 0;
        const auto pressWhileLocked = [&] {
            for (int index = 0; index < 16; ++index) {
                QAccessible::State state = cell(index)->state();
                refusedCells
                    += state.disabled && cell(index)->actionInterface()->actionNames().isEmpty() ? 1 : 0;
            }
            lockEvents = heardOf(QAccessible::StateChanged).size();
            pressCell(11);  // tile 12
            pressCell(10);  // tile 11
            pressCell(13);  // tile 14
            pressCell(0);  // tile 1: refused, were it let through, with a beep
            seenBoard = boardRead();
            seenMoves = form->game().moveCount();
            seenBeeps = beeps;
            // A press let through on the solved board would ask the question a second time.
            boxes = 0;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                boxes += qobject_cast<QMessageBox*>(window) != nullptr && window->isVisible() ? 1 : 0;
            }
        };
        if (lock == QLatin1String("help")) {
            form->N7->trigger();
            pressWhileLocked();
            help->Timer1->stop();
            whenModal([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->accept(); });
            for (int tick = 0; tick < 19; ++tick) {
                help->Timer1Timer();
            }
        } else {
            whenModal([&pressWhileLocked](QWidget* modal) {
                pressWhileLocked();
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    clickButton(box, winPromptNo());
                } else {
                    qobject_cast<QDialog*>(modal)->reject();
                }
            });
            if (lock == QLatin1String("win prompt")) {
                pressCell(15);  // tile 15 home
            } else {
                form->N14->trigger();
            }
        }
        QTRY_VERIFY(seenMoves >= 0);
        QCOMPARE(refusedCells, 16);
        QCOMPARE(seenBoard, board);
        QCOMPARE(seenMoves, moves);
        QCOMPARE(seenBeeps, 0);
        QCOMPARE(boxes, lock == QLatin1String("win prompt") ? 1 : 0);
        QTRY_VERIFY(!locked());
        // Sixteen cells told they were locked, then sixteen told they are free again.
        QCOMPARE(lockEvents, std::size_t {16});
        const auto states = heardOf(QAccessible::StateChanged);
        QCOMPARE(states.size(), std::size_t {32});
        for (const Heard& event : states) {
            QVERIFY(event.disabledChanged);
            QCOMPARE(event.iface->role(), QAccessible::Cell);
        }
        for (int index = 0; index < 16; ++index) {
            QVERIFY(!cell(index)->state().disabled);
            QCOMPARE(cell(index)->actionInterface()->actionNames().size(), 1);
        }
    }

    // Once a box, the chooser or the help has let go, the accessibility focus is on the board again, where
    // the player was: a reader says the table or the cell, not the window's title alone.
    void focusComesBackToTheBoard_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<int>("focus");  // a cell, or -1 for the table
        // Under Wine the main window is active again before the lock goes; elsewhere only after.
        QTest::addColumn<bool>("activeFirst");
        QTest::newRow("win prompt, No")
            << winPromptNo() << 14 << false;  // tile 15's home, where the winning move went
        QTest::newRow("win prompt, Yes") << winPromptYes() << -1 << false;  // a new deal
        QTest::newRow("colour chooser") << "colour chooser" << -1 << false;
        QTest::newRow("help's box") << "help" << -1 << false;
#ifndef Q_OS_WIN
        // Made so here; under Wine the rows above are so already, and Windows activates no window that a
        // modal box holds, so the test could not.
        QTest::newRow("win prompt, No, active first") << winPromptNo() << 14 << true;
        QTest::newRow("colour chooser, active first") << "colour chooser" << -1 << true;
#endif
        QTest::newRow("About, OK") << "about" << -1 << false;
    }
    void focusComesBackToTheBoard()
    {
        QFETCH(QString, lock);
        QFETCH(int, focus);
        QFETCH(bool, activeFirst);
        open(gameAt(OneMoveFromSolved));
        openHelpAndAbout();
        // About is no modal box, and holds no lock.
        if (lock != QLatin1String("about")) {
            whenModal([this, lock, activeFirst](QWidget* modal) {
                heard.clear();
                if (activeFirst) {
                    // Under the box: once it goes, the lock goes with the main window active.
                    form->activateWindow();
                    QTRY_VERIFY(form->isActiveWindow());
                }
                if (auto* box = qobject_cast<QMessageBox*>(modal);
                    box != nullptr && lock.startsWith(QLatin1Char('&'))) {
                    clickButton(box, lock);
                } else if (box != nullptr) {
                    box->accept();
                } else {
                    qobject_cast<QDialog*>(modal)->reject();
                }
            });
        }
        if (lock == QLatin1String("help")) {
            form->N7->trigger();
            help->Timer1->stop();
            for (int tick = 0; tick < 19; ++tick) {
                help->Timer1Timer();
            }
        } else if (lock == QLatin1String("colour chooser")) {
            form->N14->trigger();
        } else if (lock == QLatin1String("about")) {
            // No lock: the window the player closes is About itself.
            form->N9->trigger();
            QTRY_VERIFY(about->isActiveWindow());
            heard.clear();
            about->BitBtn1->click();
        } else {
            pressCell(15);  // tile 15 home
        }
        QTRY_VERIFY(!locked());
        // The window manager gives the main window back its activation; offscreen, the test does.
        if (!activeFirst) {
            form->activateWindow();
            QTRY_VERIFY(form->isActiveWindow());
        }
        QAccessibleInterface* expected = focus < 0 ? table() : cell(focus);
        QTRY_VERIFY(
            !heardOf(QAccessible::Focus).empty() && heardOf(QAccessible::Focus).back().iface == expected);
        QVERIFY(expected->state().focused);
    }

    // Behind a modal box, and on the main window while the help runs, no accessibility action has an
    // effect: not the menu bar's Игра and Помощь, not the About window's OK. Without a box both act.
    void actionsBehindModalBoxesAreRefused_data()
    {
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("aboutBlocked");
        QTest::newRow("none") << "none" << false;
        QTest::newRow("win prompt") << "win prompt" << true;
        QTest::newRow("colour chooser") << "colour chooser" << true;
        QTest::newRow("help running") << "help running" << false;
        QTest::newRow("help's box") << "help's box" << true;
    }
    void actionsBehindModalBoxesAreRefused()
    {
        QFETCH(QString, lock);
        QFETCH(bool, aboutBlocked);
        open(gameAt(OneMoveFromSolved));
        openHelpAndAbout();
        form->N9->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        QAccessibleInterface* bar = of(form->MainMenu1);
        QCOMPARE(bar->childCount(), 2);
        QAccessibleInterface* game = bar->child(0);
        QCOMPARE(game->text(QAccessible::Name), QStringLiteral("Игра"));
        QCOMPARE(game->role(), QAccessible::MenuItem);
        QCOMPARE(game->child(0), of(form->N1));
        QAccessibleInterface* ok = of(about->BitBtn1);
        QCOMPARE(ok->text(QAccessible::Name), QStringLiteral("OK"));

        const bool mainLocked = lock != QLatin1String("none");
        // A menu that opened is counted as it opens: a change of the active window (Wine's focus passing
        // through no window at all, say) closes every open menu, at a moment no test can tell.
        int menusShown = 0;
        connect(form->N1, &QMenu::aboutToShow, this, [&menusShown] { ++menusShown; });
        connect(form->N6, &QMenu::aboutToShow, this, [&menusShown] { ++menusShown; });
        QSignalSpy okClicked(about->BitBtn1, &QAbstractButton::clicked);
        bool menuOpened = true;
        bool aboutHidden = true;
        QStringList menuActions;
        QStringList okActions;
        // The OK press is an animated click, a tenth of a second long, and a menu opens from the event loop:
        // an effect that is due is waited for, as a busy machine runs the loop late; one that must not come
        // is given twice the click's time.
        const auto happens = [](bool due, const std::function<bool()>& seen) {
            if (due) {
                return QTest::qWaitFor(seen, 30000);
            }
            QTest::qWait(200);
            return seen();
        };
        const auto actBehind = [&] {
            menuActions = game->actionInterface()->actionNames();
            okActions = ok->actionInterface()->actionNames();
            game->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
            bar->child(1)->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
            ok->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // The OK press is an animated click: the button goes down at once and clicks a tenth of a
            // second later, even when the focus has left it meanwhile; a refused press never puts it down.
            if (about->BitBtn1->isDown()) {
                QTRY_COMPARE_WITH_TIMEOUT(okClicked.count(), 1, 30000);
            }
            menuOpened = happens(!mainLocked, [&] { return menusShown > 0; });
            aboutHidden = happens(!aboutBlocked, [&] { return !about->isVisible(); });
            form->N1->hide();
            form->N6->hide();
        };
        if (lock == QLatin1String("none")) {
            actBehind();
        } else if (lock == QLatin1String("help running")) {
            form->N7->trigger();
            help->Timer1->stop();
            actBehind();
            whenModal([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->accept(); });
            for (int tick = 0; tick < 19; ++tick) {
                help->Timer1Timer();
            }
        } else {
            whenModal([&actBehind](QWidget* modal) {
                actBehind();
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    box->buttons().constFirst()->click();
                } else {
                    qobject_cast<QDialog*>(modal)->reject();
                }
            });
            if (lock == QLatin1String("win prompt")) {
                pressCell(15);
            } else if (lock == QLatin1String("colour chooser")) {
                form->N14->trigger();
            } else {
                form->N7->trigger();
                help->Timer1->stop();
                for (int tick = 0; tick < 19; ++tick) {
                    help->Timer1Timer();
                }
            }
        }
        QTRY_VERIFY(!locked());
        QCOMPARE(menuOpened, !mainLocked);
        QCOMPARE(menuActions.isEmpty(), mainLocked);
        QCOMPARE(aboutHidden, !aboutBlocked);
        QCOMPARE(okActions.isEmpty(), aboutBlocked);
        about->hide();
    }

    // Every window and every part that shows something has a name; the About window's description holds
    // all its texts in reading order, and the texts say they belong to it, so a reader says each once.
    void everythingHasAName()
    {
        openHelpAndAbout();
        QCOMPARE(of(form.get())->text(QAccessible::Name), mainWindowTitle());
        QAccessibleInterface* bar = of(form->MainMenu1);
        QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("Помощь"));
        QCOMPARE(bar->child(1)->text(QAccessible::Accelerator), QStringLiteral("Alt+П"));

        QAccessibleInterface* wait = of(help.get());
        QCOMPARE(wait->role(), QAccessible::Dialog);
        QCOMPARE(wait->text(QAccessible::Name), helpWindowTitle());
        QCOMPARE(of(help->ProgressBar1)->text(QAccessible::Name), QStringLiteral("Подготовка справки"));

        form->N9->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(about.get()));
        QAccessibleInterface* window = of(about.get());
        QCOMPARE(window->role(), QAccessible::Dialog);
        QCOMPARE(
            of(about->Image1)->text(QAccessible::Name), QStringLiteral("Пятнашки на фоне вечернего неба"));
        QStringList texts;
        for (QLabel* label : {about->Label1, about->Label6, about->Label7, about->Label5, about->Label4,
                 about->Label2, about->Label3}) {
            QAccessibleInterface* text = of(label);
            QCOMPARE(text->text(QAccessible::Name), label->text());
            const auto related = text->relations(QAccessible::Label);
            QCOMPARE(related.size(), 1);
            QCOMPARE(related.constFirst().first, window);
            texts << label->text();
        }
        QCOMPARE(window->text(QAccessible::Description), texts.join(QLatin1Char('\n')));
        QVERIFY(texts.join(QString()).contains(QStringLiteral("Версия")));
        QVERIFY(of(about->Image1)->relations(QAccessible::Label).isEmpty());
        about->hide();
    }
};

QTEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
