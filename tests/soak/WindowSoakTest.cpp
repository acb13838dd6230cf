// Tens of thousands of random player and platform events on the real windows, each checked against the game.
#include "AboutMe.h"
#include "AccessibleFactory.h"
#include "BoardGeometry.h"
#include "BoardPanel.h"
#include "BoardText.h"
#include "ButtonFace.h"
#include "HelpTiming.h"
#include "ModalAnswer.h"
#include "My.h"
#include "Solvability.h"
#include "Solver.h"
#include "WindowTexts.h"
#include "progr.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <optional>
#include <random>
#include <vector>

using namespace divavadi;

namespace {

// Used when DIVAVADI_SOAK_EVENTS is unset, not a number, zero or negative.
constexpr int DefaultEvents = 50000;

// Base 0 lets the variable be written in decimal, or in hex with a 0x prefix. An unset or
// unparsable value leaves ok false and gives the fixed default, so a plain run sends the same
// events each time.
quint64 soakSeed()
{
    bool ok = false;
    const quint64 seed = qEnvironmentVariable("DIVAVADI_SOAK_SEED").toULongLong(&ok, 0);
    return ok ? seed : 20261221U;
}

int eventCount()
{
    bool ok = false;
    const int events = qEnvironmentVariableIntValue("DIVAVADI_SOAK_EVENTS", &ok);
    return ok && events > 0 ? events : DefaultEvents;
}

// The result is in the window's own coordinates, which is what Qt Test needs when it sends to a
// QWindow. The widget must be a descendant of `window`, since mapTo walks up the parents.
QPoint centreOf(const QWidget* widget, const QWidget* window)
{
    return widget->mapTo(window, widget->rect().center());
}

// What one pass of the loop in run() sends. pickKind draws it, perform carries it out and check
// judges the outcome, so a new value needs a branch in perform and kindName and a way to be drawn.
enum class Kind {
    SolvingClick,
    LeftClick,
    DoubleClick,
    RightClick,
    AccessiblePress,
    Shortcut,
    MenuBar,
    OtherKey,
    Focus,
    AboutClose,
    HelpClose,
    Tick,
};

// These are mostly figures for the closing line, but helpBoxes, wins and yes also feed the checks:
// run() notes them before an event, and the growth tells checkHelp and checkBoard which boxes that
// event brought.
struct Counts {
    int events = 0;
    int clicksOnTiles = 0;
    int presses = 0;
    int moves = 0;
    int wins = 0;
    int yes = 0;
    int deals = 0;
    int helpRuns = 0;
    int helpBoxes = 0;
    int ticks = 0;
    int colorsChosen = 0;
    int colorsCancelled = 0;
    int menusOpened = 0;
    int commandsFromMenus = 0;
    int exitRequests = 0;
    int blockedProbes = 0;
    int eventsWhileLocked = 0;
};

// What the event about to be sent must do, worked out from the state before it.
struct Expect {
    // It stays -1 when the click misses the tiles or the window takes no input. checkBoard then
    // demands an unchanged board, unless a deal is expected.
    int panel = -1;  // the tile panel a left click lands on
    bool deal = false;
    // A number rather than a flag, because check compares it with the growth of exits_ over the
    // event.
    int exits = 0;
    bool helpStart = false;
    bool aboutShown = false;
    bool aboutHidden = false;
    bool helpHidden = false;
};

// Drives the three windows with seeded random events. For each one it snapshots the state, records
// in expect_ what must follow while sending it, lets the modal boxes be answered, and then
// compares windows and game with that expectation. The expected colour and the click count live on
// from event to event, so a wrong update in one shows up in later ones.
class Soak {
public:
    // Beeps and exit requests are counted here instead of being carried out, so an exit command
    // does not end the run. The callbacks hold `this`, so the form must not beep or ask to exit
    // once the Soak is gone. The starting colour is read from the form, and from then on it is
    // predicted.
    Soak(TForm1& form, Tobomne& about, TForm2& help, quint64 seed)
        : form_(form), about_(about), help_(help), random_(seed)
    {
        form_.setBeeper([this] { ++beeps_; });
        form_.setExitNow([this] { ++exits_; });
        expectedColor_ = form_.formColor();
    }

    Counts counts;
    QString fault;  // the first fault seen; the run stops on it

    int beeps() const { return beeps_; }

    void run(int events)
    {
        // Answered once active, so that what an answer does depends on the seed, not on timing.
        QTimer* answerer = answerEachModal(&form_, [this](QWidget* modal) { answerModal(modal); });

        for (int event = 0; event < events && fault.isEmpty(); ++event) {
            const Kind kind = pickKind();
            before_ = snapshot();
            expect_ = Expect {};
            // The counters are noted before perform, because boxes may be answered while perform
            // is still running as well as in the wait after it.
            helpBoxesBefore_ = counts.helpBoxes;
            winsBefore_ = counts.wins;
            yesBefore_ = counts.yes;
            counts.eventsWhileLocked += form_.inputLocked() ? 1 : 0;
            perform(kind);
            // Set after perform, so that the press itself has been sent. It stays set through
            // other kinds of event until leftClick clears it.
            afterPress_ = afterPress_ || kind == Kind::AccessiblePress;
            // Activation moves on queued platform events; let them land before the next event.
            QCoreApplication::processEvents();
            // The win prompt is up once the winning click has returned; the answerer takes it from here.
            for (int wait = 0; wait < 10000 && QApplication::activeModalWidget() != nullptr; ++wait) {
                // Each pass sleeps until some event arrives, so the loop does not spin while the
                // answerer is waiting for the box. The limit counts passes, not time. A box still
                // up after the last pass is reported by check as left open.
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            ++counts.events;
            check(kind);
            if (!fault.isEmpty()) {
                // The last two texts go in with one arg call, so a %1 or similar inside the fault
                // text is not taken for a place to fill.
                fault = QStringLiteral("event %1 (%2): %3").arg(event).arg(kindName(kind), fault);
            }
        }
        // The answerer's callback holds `this`, so it is removed before run() returns.
        delete answerer;
    }

private:
    // Taken before each event, and also on both sides of an action that must change nothing, such
    // as a probe behind a modal box.
    struct Snapshot {
        Layout layout;
        int moveCount;
        int beeps;
        int exits;
        bool locked;
        bool helpRunning;
        bool aboutVisible;
    };

    TForm1& form_;
    Tobomne& about_;
    TForm2& help_;
    // The events, points and answers are all drawn from this one generator, so one more or one
    // fewer draw changes everything after it for the same seed. The standard leaves the
    // distributions' algorithms to the library, so a seed is sure to repeat a run only with the
    // same one.
    std::mt19937_64 random_;
    int beeps_ = 0;
    int exits_ = 0;
    // The colour the form must show after the current event. It is changed by the reset command
    // and by a colour accepted in the chooser.
    QColor expectedColor_;
    // What the chooser must open on: black at first, then the last colour accepted. It is kept
    // apart from expectedColor_ because the reset command changes the form's colour but not this.
    QColor lastConfirmed_ {Qt::black};
    // The soak's own count of clicks on tiles, refused ones included. checkBoard raises it after
    // the event, so while a win prompt is up it is still one behind the game.
    int clicksSinceDeal_ = 0;
    bool solving_ = false;
    // The cells to click from the last solve, with pathStep_ as the next index. pathBoard_ is the
    // board that the last click taken from the path should have left; any other board makes the
    // path stale.
    std::vector<int> path_;
    std::size_t pathStep_ = 0;
    Layout pathBoard_ {};
    Snapshot before_ {};
    Expect expect_;
    int helpBoxesBefore_ = 0;
    int winsBefore_ = 0;
    int yesBefore_ = 0;
    // Sending input from inside an answer runs the event loop, which can bring the answerer back
    // for the same box. This flag makes such a nested call return at once.
    bool answering_ = false;
    // The window position of a double click's second half, left by leftClick for answerWinPrompt
    // to send and clear.
    std::optional<QPoint> secondHalf_;
    bool afterPress_ = false;  // a screen reader has pressed since the last left click

    const Game& game() const { return form_.game(); }
    // The timer counts as active although the test blocks its signals, so this still tells whether
    // the sequence is under way.
    bool helpRunning() const { return help_.Timer1->isActive(); }

    Snapshot snapshot() const
    {
        return {game().layout(), game().moveCount(), beeps_, exits_, form_.inputLocked(), helpRunning(),
            about_.isVisible()};
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    // Keeps the first fault and drops later ones, which may only follow from it. Callers can
    // therefore report freely, without checking first.
    void noteFault(const QString& text)
    {
        if (fault.isEmpty()) {
            fault = text;
        }
    }

    static QString kindName(Kind kind)
    {
        switch (kind) {
        case Kind::SolvingClick:
            return QStringLiteral("solving click");
        case Kind::LeftClick:
            return QStringLiteral("left click");
        case Kind::DoubleClick:
            return QStringLiteral("double click");
        case Kind::RightClick:
            return QStringLiteral("right click");
        case Kind::AccessiblePress:
            return QStringLiteral("accessibility press");
        case Kind::Shortcut:
            return QStringLiteral("shortcut");
        case Kind::MenuBar:
            return QStringLiteral("menu bar");
        case Kind::OtherKey:
            return QStringLiteral("other key");
        case Kind::Focus:
            return QStringLiteral("focus");
        case Kind::AboutClose:
            return QStringLiteral("About closed");
        case Kind::HelpClose:
            return QStringLiteral("help window closed");
        case Kind::Tick:
            return QStringLiteral("timer tick");
        }
        return {};
    }

    Kind pickKind()
    {
        // While the help runs, most events are its timer's ticks, given on the timer's behalf.
        if (helpRunning() && chance(0.7)) {
            // While the help runs, 70% of events land here and 3% of those close the window if it
            // shows, about 2% in all. The remaining 30% fall through to the ordinary kinds, which
            // then meet a locked main window.
            return help_.isVisible() && chance(0.03) ? Kind::HelpClose : Kind::Tick;
        }
        // Now and then the player sets out to finish a game, and mostly sticks to it.
        if (!solving_ && chance(0.01)) {
            solving_ = true;
        }
        // The other 15% fall through to the table, so a game being solved is still disturbed by
        // stray clicks, menus and keys.
        if (solving_ && chance(0.85)) {
            return Kind::SolvingClick;
        }
        struct Weight {
            Kind kind;
            int weight;
        };
        // The weights add up to 100, so each reads as a percentage. HelpClose and Tick are left
        // out on purpose: they are drawn only while the help runs, and Tick calls the timer's
        // handler directly.
        static constexpr Weight weights[] = {
            {Kind::SolvingClick, 20},
            {Kind::LeftClick, 25},
            {Kind::DoubleClick, 10},
            {Kind::RightClick, 8},
            {Kind::AccessiblePress, 8},
            {Kind::Shortcut, 10},
            {Kind::MenuBar, 6},
            {Kind::OtherKey, 6},
            {Kind::Focus, 4},
            {Kind::AboutClose, 3},
        };
        int total = 0;
        for (const Weight& w : weights) {
            total += w.weight;
        }
        // The roll walks down the table, losing each weight it passes. A roll of 50 becomes 30
        // after the solving click and 5 after the left click, and 5 is below 10, so it picks the
        // double click. A roll below the total always stops inside the loop.
        int roll = below(total);
        for (const Weight& w : weights) {
            if (roll < w.weight) {
                return w.kind;
            }
            roll -= w.weight;
        }
        return Kind::LeftClick;
    }

    // Events go to the QWindow rather than to a widget, so Qt itself decides which widget, popup
    // or modal box gets them, as for real input. The handle exists once the form has been shown.
    QWindow* mainWindow() const { return form_.windowHandle(); }

    // The panel a left click at `windowPos` of the main window hits, if the window takes clicks.
    void expectClickAt(const QPoint& windowPos)
    {
        // With the window locked or a modal box up, the click must have no effect, so the panel
        // stays -1.
        if (form_.inputLocked() || QApplication::activeModalWidget() != nullptr) {
            return;
        }
        // pos() is relative to the parent widget, so this subtraction is right as long as the
        // client area is a direct child of the main window.
        const QPoint client = windowPos - form_.clientArea()->pos();
        // Only the tile panels are tried. A click on the blank cell, the menu bar or the space
        // around the board therefore expects nothing to move, beep or count.
        for (int index = 0; index < TileCount; ++index) {
            if (cellRect(game().cellOfPanel(index)).contains(client)) {
                expect_.panel = index;
            }
        }
    }

    // Whether the click expected makes the win prompt come.
    bool clickPrompts() const
    {
        if (expect_.panel < 0) {
            return false;
        }
        // The slide is played on a copy, before the real click is sent. A click that is refused
        // leaves the copy as it was, so on a board already solved it also answers true: such a
        // click asks again.
        Layout after = before_.layout;
        const int blank = game().blankCell();
        const int cell = game().cellOfPanel(expect_.panel);
        if (soak::neighbours(cell, blank)) {
            std::swap(after[static_cast<std::size_t>(cell)], after[static_cast<std::size_t>(blank)]);
        }
        return after == soak::Solved;
    }

    // A mouse press on the centre of the cell a screen reader has just pressed, with the pointer nowhere else
    // in between, is the reader's own late click and is dropped (AccessibilityTest has that case): after a
    // press, the soak's next click lands off the centres, and is a click of the player's.
    QPoint offTheCentres(const QPoint& windowPos) const
    {
        // Without a press since the last left click there is no late click to be confused with,
        // and the point stands.
        if (!afterPress_) {
            return windowPos;
        }
        const QPoint client = windowPos - form_.clientArea()->pos();
        const int near = QGuiApplication::styleHints()->mouseDoubleClickDistance();
        for (int cell = 0; cell < CellCount; ++cell) {
            const QPoint offset = client - cellRect(cell).center();
            if (offset.manhattanLength() <= near) {
                // One step past the limit along x is enough, and going away from the centre means
                // the shift cannot cross it. With a limit of 5, an offset of (2, 1) becomes (8,
                // 1), a distance of 9, and (-2, 1) becomes (-8, 1).
                return windowPos + QPoint(offset.x() >= 0 ? near + 1 : -(near + 1), 0);
            }
        }
        return windowPos;
    }

    // The order matters: the point is shifted first, then the expectation is worked out for the
    // shifted point, and only then is the click sent, since the board has moved by the time it
    // returns. A double click sets the same single expectation as a plain one, so checkBoard
    // allows it one slide or one beep and adds one to the count.
    void leftClick(const QPoint& requested, bool doubleClick)
    {
        const QPoint windowPos = offTheCentres(requested);
        afterPress_ = false;
        expectClickAt(windowPos);
        if (doubleClick && clickPrompts()) {
            // The second half of the double click comes while the prompt is up; Qt Test could
            // only send it after the prompt is answered, so the answerer sends it.
            secondHalf_ = windowPos;
            QTest::mouseClick(mainWindow(), Qt::LeftButton, {}, windowPos);
        } else if (doubleClick) {
            QTest::mouseDClick(mainWindow(), Qt::LeftButton, {}, windowPos);
        } else {
            QTest::mouseClick(mainWindow(), Qt::LeftButton, {}, windowPos);
        }
        // The random point may have hit the menu bar and opened a menu, which must be gone before
        // the next event.
        handlePopups(false);
    }

    QPoint anywhereInMainWindow()
    {
        // Qt Test reads (0, 0) as "the window's centre", so the corner pixel is left out.
        const QPoint point(below(form_.width()), below(form_.height()));
        return point.isNull() ? QPoint(1, 0) : point;
    }

    // A point inside the cell the solver clicks next; the solution is worked out again whenever
    // the board is not where the last one left it.
    QPoint nextSolvingPoint()
    {
        const Layout board = game().layout();
        if (board == soak::Solved) {
            // The goal is reached, so the player stops solving. This event still has to click
            // somewhere, and a tile hit on the solved board is judged like any other click.
            solving_ = false;
            return anywhereInMainWindow();
        }
        // The board differs from the prediction after a stray move, a new deal, or a solving click
        // that a locked window ignored.
        if (pathStep_ >= path_.size() || board != pathBoard_) {
            const auto path = soak::solve(board);
            // Every board the game can reach from a solvable one is solvable, so no path means
            // that the game broke the board. The null point returned is not clicked, because
            // perform sees the fault.
            if (!path) {
                noteFault(QStringLiteral("the board cannot be solved: ")
                    + QString::fromStdString(formatBoard(board)));
                return {};
            }
            path_ = *path;
            pathStep_ = 0;
        }
        const int cell = path_[pathStep_++];
        // The prediction takes it that the click will slide its tile. It swaps that tile with the
        // blank where the blank stands now, before the click.
        pathBoard_ = board;
        std::swap(pathBoard_[static_cast<std::size_t>(cell)],
            pathBoard_[static_cast<std::size_t>(game().blankCell())]);
        const QRect r = cellRect(cell);
        // Any pixel of the cell will do, not just its centre, so the whole cell is tested as a
        // target.
        return form_.clientArea()->pos() + QPoint(r.left() + below(r.width()), r.top() + below(r.height()));
    }

    // Called before the item is clicked, because the command may have run to its end by the time
    // the click returns. Where two actions share a branch, both must have the same effect.
    void expectCommand(const QAction* action)
    {
        ++counts.commandsFromMenus;
        if (action == form_.N3) {
            expect_.deal = true;
        } else if (action == form_.N15) {
            expectedColor_ = buttonFace();
        } else if (action == form_.N5 || action == form_.N13) {
            ++expect_.exits;
        } else if (action == form_.N7 || action == form_.N10) {
            expect_.helpStart = true;
        } else if (action == form_.N9 || action == form_.N11) {
            expect_.aboutShown = true;
        }
        // N14 opens the colour chooser, whose answer sets the colour expected.
    }

    // Picks items of open menus with the mouse, or closes them with Escape, until none is open.
    void handlePopups(bool contextMenuExpected)
    {
        QWidget* first = QApplication::activePopupWidget();
        // Only a right click that the window should take passes true. Other callers just clear
        // away whatever their event opened.
        if (contextMenuExpected && first != form_.PopupMenu1) {
            noteFault(QStringLiteral("a right click on the client area opened no context menu"));
        }
        for (int depth = 0; depth < 6; ++depth) {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                break;
            }
            ++counts.menusOpened;
            const QList<QAction*> actions = menu->actions();
            // An empty menu has nothing to pick, so it is closed with Escape, as one menu in four
            // is anyway.
            if (actions.isEmpty() || chance(0.25)) {
                QTest::keyClick(menu, Qt::Key_Escape);
                continue;
            }
            QAction* action = actions.at(below(static_cast<int>(actions.size())));
            // A separator or the title of a submenu runs no command, so nothing is expected. The
            // menu or its submenu may still be open, and the next round deals with it.
            if (!action->isSeparator() && action->menu() == nullptr) {
                expectCommand(action);
            }
            QTest::mouseClick(
                menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
        }
        // Closes what six rounds left open, since check treats an open popup as a fault.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    }

    // Keys go to the active window. When that is none of the game's shown windows (offscreen, a
    // closed menu or dialog can stay the active window), the player first clicks one of them.
    QWindow* keyTarget()
    {
        // All three must agree, because the key is sent to the focus window itself: one of the
        // game's windows is active, it is visible, and its handle holds the focus.
        const auto focused = [this] {
            const QWidget* active = QApplication::activeWindow();
            const bool ours = active == &form_ || active == &about_ || active == &help_;
            return ours && active->isVisible() && QGuiApplication::focusWindow() == active->windowHandle();
        };
        if (!focused()) {
            (about_.isVisible() && chance(0.5) ? static_cast<QWidget&>(about_) : form_).activateWindow();
            QCoreApplication::processEvents();
        }
        if (!focused()) {
            noteFault(QStringLiteral("no window of the game could be activated"));
            return mainWindow();
        }
        return QGuiApplication::focusWindow();
    }

    void shortcut()
    {
        // The weights add up to 11, the bound of the roll below, and have to change together with
        // it. A roll of 6 becomes 4 after F2 and 1 after F3, so it picks Shift+F3.
        struct Key {
            Qt::Key key = Qt::Key_unknown;
            Qt::KeyboardModifiers modifiers;
            int weight = 0;
        };
        static constexpr Key keys[] = {
            {Qt::Key_F2, Qt::NoModifier, 2},
            {Qt::Key_F3, Qt::NoModifier, 3},
            {Qt::Key_F3, Qt::ShiftModifier, 3},
            {Qt::Key_F1, Qt::NoModifier, 1},
            {Qt::Key_X, Qt::AltModifier, 2},
        };
        int roll = below(11);
        const Key* chosen = &keys[0];
        for (const Key& k : keys) {
            if (roll < k.weight) {
                chosen = &k;
                break;
            }
            roll -= k.weight;
        }
        QWindow* target = keyTarget();
        // The lock is read after keyTarget, which processes events. The expectation does not
        // depend on which window has the focus, so the shortcuts must work from the About window
        // as well. F3 without Shift has no branch: a colour accepted in the chooser is recorded by
        // answerColor.
        if (!form_.inputLocked()) {
            if (chosen->key == Qt::Key_F2) {
                expect_.deal = true;
            } else if (chosen->key == Qt::Key_F3 && chosen->modifiers == Qt::ShiftModifier) {
                expectedColor_ = buttonFace();
            } else if (chosen->key == Qt::Key_F1) {
                expect_.helpStart = true;
            } else if (chosen->key == Qt::Key_X) {
                ++expect_.exits;
            }
        }
        QTest::keyClick(target, chosen->key, chosen->modifiers);
    }

    // A key that is no command's shortcut, whichever commands the window has.
    void otherKey()
    {
        static constexpr Qt::Key keys[]
            = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return,
                Qt::Key_Tab, Qt::Key_Escape, Qt::Key_4, Qt::Key_A, Qt::Key_F4, Qt::Key_F5};
        const Qt::Key key = keys[below(static_cast<int>(std::size(keys)))];
        // A key that some action uses on its own is passed over and nothing is sent. check then
        // still demands that nothing changed.
        for (const QAction* action : form_.findChildren<QAction*>()) {
            if (action->shortcut() == QKeySequence(key)) {
                return;
            }
        }
        QTest::keyClick(keyTarget(), key);
    }

    void menuBar()
    {
        QMenuBar* bar = form_.MainMenu1;
        const QAction* title = chance(0.5) ? form_.N1->menuAction() : form_.N6->menuAction();
        const QPoint windowPos
            = bar->mapTo(&form_, bar->actionGeometry(const_cast<QAction*>(title)).center());
        QTest::mouseClick(mainWindow(), Qt::LeftButton, {}, windowPos);
        handlePopups(false);
    }

    void focus()
    {
        // The main window is always a candidate, the other two only while visible, as a hidden
        // window cannot be activated.
        std::vector<QWidget*> windows {&form_};
        if (about_.isVisible()) {
            windows.push_back(&about_);
        }
        if (help_.isVisible()) {
            windows.push_back(&help_);
        }
        windows[static_cast<std::size_t>(below(static_cast<int>(windows.size())))]->activateWindow();
        QCoreApplication::processEvents();
    }

    void closeAbout()
    {
        // With no About window to close, the event does nothing and sets no expectation.
        if (!about_.isVisible()) {
            return;
        }
        expect_.aboutHidden = true;
        if (chance(0.5)) {
            QTest::mouseClick(about_.windowHandle(), Qt::LeftButton, {}, centreOf(about_.BitBtn1, &about_));
        } else {
            about_.windowHandle()->close();  // the frame's close button
        }
    }

    void perform(Kind kind)
    {
        switch (kind) {
        case Kind::SolvingClick: {
            const QPoint point = nextSolvingPoint();
            // nextSolvingPoint may have noted a fault and returned a null point, which Qt Test
            // would read as the window's centre.
            if (fault.isEmpty()) {
                leftClick(point, false);
            }
            break;
        }
        case Kind::LeftClick:
            leftClick(anywhereInMainWindow(), false);
            break;
        case Kind::DoubleClick:
            leftClick(anywhereInMainWindow(), true);
            break;
        case Kind::RightClick: {
            const QPoint windowPos = anywhereInMainWindow();
            const bool onClient = form_.clientArea()->geometry().contains(windowPos);
            // Worked out before the click, while the state is still the one the click will meet.
            const bool takesIt = !form_.inputLocked() && QApplication::activeModalWidget() == nullptr;
            QTest::mouseClick(mainWindow(), Qt::RightButton, {}, windowPos);
            handlePopups(onClient && takesIt);
            break;
        }
        case Kind::AccessiblePress: {
            // A screen reader's press on the cell of any panel, the blank included, as a click on it.
            const int index = below(PanelCount);
            ++counts.presses;
            // A press on a tile must act exactly like a click on it, beep and count included. A
            // press on the blank, or on a locked window, must do nothing.
            if (!form_.inputLocked() && QApplication::activeModalWidget() == nullptr && index != BlankIndex) {
                expect_.panel = index;
            }
            press(index);
            break;
        }
        case Kind::Shortcut:
            shortcut();
            break;
        case Kind::MenuBar:
            menuBar();
            break;
        case Kind::OtherKey:
            otherKey();
            break;
        case Kind::Focus:
            focus();
            break;
        case Kind::AboutClose:
            closeAbout();
            break;
        case Kind::HelpClose:
            // Closing hides the window but must not end the sequence: checkHelp accepts an end
            // only on a tick.
            expect_.helpHidden = true;
            help_.windowHandle()->close();  // a window manager can close it without any button
            break;
        case Kind::Tick:
            ++counts.ticks;
            // Called directly because the timer's signals are blocked. The last tick of a sequence
            // also brings up the closing box.
            help_.Timer1Timer();
            break;
        }
        // Keys open menus too: Alt pressed and released alone arms the menu bar.
        handlePopups(false);
    }

    // Through the board's cell the panel stands on, the one path a screen reader has.
    void press(int panelIndex)
    {
        // The accessible children are numbered by cell, so the panel is first turned into the cell
        // it stands on. The interfaces must be installed before this, which initTestCase does.
        QAccessible::queryAccessibleInterface(form_.clientArea())
            ->child(form_.game().cellOfPanel(panelIndex))
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
    }

    // A player clicking, pressing with a screen reader and typing at the main window while a modal
    // box is up changes nothing.
    void probeBlocked(QWidget* modal)
    {
        ++counts.blockedProbes;
        // Taken right before the probe, not reused from before_, because the event that brought
        // the box up has already changed the state.
        const Snapshot was = snapshot();
        const QColor color = form_.formColor();
        const int tile = below(TileCount);
        const QRect r = cellRect(game().cellOfPanel(tile));
        QTest::mouseClick(mainWindow(), Qt::LeftButton, {},
            form_.clientArea()->pos() + QPoint(r.left() + 20, r.top() + 20));
        press(tile);
        press(below(TileCount));
        QTest::keyClick(mainWindow(), Qt::Key_F2);
        QTest::keyClick(mainWindow(), Qt::Key_X, Qt::AltModifier);
        // The same shortcuts go to the box as well, since a command must not slip through it to
        // the main window either.
        QTest::keyClick(modal, Qt::Key_F2);
        QTest::keyClick(modal, Qt::Key_X, Qt::AltModifier);
        const Snapshot now = snapshot();
        if (now.layout != was.layout || now.moveCount != was.moveCount || now.beeps != was.beeps
            || now.exits != was.exits || form_.formColor() != color) {
            noteFault(QStringLiteral("the main window acted behind the modal %1").arg(modal->windowTitle()));
        }
    }

    void clickButton(QDialog* dialog, QAbstractButton* button)
    {
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, centreOf(button, dialog));
    }

    void answerModal(QWidget* modal)
    {
        if (answering_) {
            return;
        }
        answering_ = true;
        if (chance(0.3)) {
            probeBlocked(modal);
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->windowTitle() == winPromptTitle()) {
                answerWinPrompt(box);
            } else if (box->windowTitle() == jokeBoxTitle()) {
                answerHelpBox(box);
            } else {
                // An unknown box is a fault, but it is closed all the same so that the event can
                // come to its end and be reported.
                noteFault(QStringLiteral("an unknown box: ") + box->windowTitle());
                box->close();
            }
        } else if (auto* dialog = qobject_cast<QColorDialog*>(modal)) {
            answerColor(dialog);
        } else {
            noteFault(QStringLiteral("an unknown modal window: ")
                + QLatin1String(modal->metaObject()->className()));
            modal->close();
        }
        answering_ = false;
    }

    void answerWinPrompt(QMessageBox* box)
    {
        // checkBoard reads the growth of this counter as the number of times the prompt came
        // during the event.
        ++counts.wins;
        // Sent first, while the prompt is still up. The click must fall on a window that ignores
        // it: no slide, no beep, no count.
        if (secondHalf_) {
            const Snapshot was = snapshot();
            QTest::mousePress(mainWindow(), Qt::LeftButton, {}, *secondHalf_);
            QTest::mouseRelease(mainWindow(), Qt::LeftButton, {}, *secondHalf_);
            secondHalf_.reset();
            const Snapshot now = snapshot();
            if (now.layout != was.layout || now.moveCount != was.moveCount || now.beeps != was.beeps) {
                noteFault(QStringLiteral("a double click's second half acted behind the win prompt"));
            }
        }
        // The winning click is in the game's count but not yet in clicksSinceDeal_. After 5 clicks
        // already checked, the sixth one wins and the prompt must say 6.
        const QString expected = winPromptText(clicksSinceDeal_ + 1);
        if (box->text() != expected) {
            noteFault(
                QStringLiteral("the win prompt says \"%1\", expected \"%2\"").arg(box->text(), expected));
        }
        if (game().layout() != soak::Solved) {
            noteFault(QStringLiteral("the win prompt came on an unsolved board"));
        }
        // The prompt must not come before the last slide is laid out, so each panel, the blank's
        // included, has to stand on its cell by now.
        for (int index = 0; index < PanelCount; ++index) {
            if (form_.boardPanel(index)->geometry() != cellRect(game().cellOfPanel(index))) {
                noteFault(QStringLiteral("the winning tile is not drawn in its cell under the prompt"));
            }
        }
        QAbstractButton* yes = nullptr;
        QAbstractButton* no = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            (button->text() == winPromptYes() ? yes : no) = button;
        }
        // The box is gone once answered: the answer is read from its signal.
        QAbstractButton* answer = nullptr;
        const QMetaObject::Connection reading = QObject::connect(
            box, &QMessageBox::buttonClicked, box, [&answer](QAbstractButton* button) { answer = button; });
        // Four equally likely ways, two for Yes and two for No, so mouse and keyboard are both
        // used for either answer.
        switch (below(4)) {
        case 0:
            clickButton(box, yes);
            break;
        case 1:
            clickButton(box, no);
            break;
        case 2:
            QTest::keyClick(box, Qt::Key_Return);
            break;  // Yes is the default button
        default:
            QTest::keyClick(box, Qt::Key_Escape);
            break;  // No is the escape button
        }
        // The slot writes to a local by reference, so the connection must not outlive this call.
        QObject::disconnect(reading);
        // Only addresses are compared, so it does not matter that the buttons may be gone with the
        // box. A null answer means the box reported no button and counts as a fault.
        if (answer == yes) {
            ++counts.yes;
        } else if (answer != no) {
            noteFault(QStringLiteral("the win prompt took no answer"));
        }
    }

    void answerHelpBox(QMessageBox* box)
    {
        ++counts.helpBoxes;
        // The sequence ends with this box, and the lock must last until it is answered. checkHelp
        // later makes sure that it was then released.
        if (!form_.lockedFor(TForm1::Lock::Help)) {
            noteFault(QStringLiteral("the main window was unlocked before the help box was answered"));
        }
        switch (below(3)) {
        case 0:
            clickButton(box, box->buttons().value(0));
            break;
        case 1:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        default:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        }
    }

    void answerColor(QColorDialog* dialog)
    {
        if (dialog->currentColor() != lastConfirmed_) {
            const QString fault
                = QStringLiteral("the colour chooser opened on %1, not on the last confirmed %2")
                      .arg(dialog->currentColor().name(), lastConfirmed_.name());
            noteFault(fault);
        }
        // Cancelling leaves both expectedColor_ and lastConfirmed_ alone, so a chooser that
        // applied its colour anyway would be caught by check.
        if (chance(0.5)) {
            ++counts.colorsCancelled;
            if (chance(0.5)) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                dialog->reject();
            }
            return;
        }
        ++counts.colorsChosen;
        const QColor color(below(256), below(256), below(256));
        dialog->setCurrentColor(color);
        lastConfirmed_ = color;
        expectedColor_ = color;
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        // If the dialog offers no button box to click, accept() stands in for the OK button.
        if (buttons != nullptr && chance(0.5)) {
            clickButton(dialog, buttons->button(QDialogButtonBox::Ok));
        } else {
            dialog->accept();
        }
    }

    // Compares windows and game with expect_ and before_ once the event has settled. Layout faults
    // are tested first, because the later checks rest on a sound board. The local `fault` texts
    // hide the member of that name, and it is noteFault that records them.
    void check(Kind kind)
    {
        if (!fault.isEmpty()) {
            return;
        }
        if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr) {
            const QString fault
                = QStringLiteral("a modal window or menu was left open: %1 %2")
                      .arg(QLatin1String(QApplication::activeModalWidget()
                                   ? QApplication::activeModalWidget()->metaObject()->className()
                                   : "-"),
                          QLatin1String(QApplication::activePopupWidget()
                                  ? QApplication::activePopupWidget()->metaObject()->className()
                                  : "-"));
            return noteFault(fault);
        }
        for (int index = 0; index < PanelCount; ++index) {
            const QRect core = cellRect(game().cellOfPanel(index));
            if (form_.boardPanel(index)->geometry() != core || !form_.boardPanel(index)->isVisible()) {
                const QString fault = QStringLiteral("panel %1 stands at (%2, %3), its rectangle is (%4, %5)")
                                          .arg(index)
                                          .arg(form_.boardPanel(index)->x())
                                          .arg(form_.boardPanel(index)->y())
                                          .arg(core.x())
                                          .arg(core.y());
                return noteFault(fault);
            }
        }
        // Each panel sets the bit of its cell. Sixteen panels fill all sixteen bits only if no two
        // share a cell; if two did and cell 6 had none, the mask would be 0xFFBF.
        unsigned cells = 0;
        for (int index = 0; index < PanelCount; ++index) {
            cells |= 1U << static_cast<unsigned>(game().cellOfPanel(index));
        }
        if (cells != 0xFFFFU) {
            return noteFault(QStringLiteral("two Tags name one cell"));
        }
        checkHelp(kind);
        checkBoard();
        // Catches both a command that failed to ask for the exit and a request nobody made.
        if (exits_ != before_.exits + expect_.exits) {
            const QString fault = QStringLiteral("%1 exit requests, expected %2")
                                      .arg(exits_ - before_.exits)
                                      .arg(expect_.exits);
            noteFault(fault);
        }
        counts.exitRequests += expect_.exits;
        if (form_.formColor() != expectedColor_) {
            const QString fault = QStringLiteral("the colour is %1, expected %2")
                                      .arg(form_.formColor().name(), expectedColor_.name());
            noteFault(fault);
        }
        if (expect_.aboutShown && !about_.isVisible()) {
            noteFault(QStringLiteral("the About command showed no About window"));
        }
        if (expect_.aboutHidden && about_.isVisible()) {
            noteFault(QStringLiteral("the About window stayed open"));
        }
    }

    void checkHelp(Kind kind)
    {
        const bool running = helpRunning();
        const int value = help_.ProgressBar1->value();
        const int interval = help_.Timer1->interval();
        // Between events no question or chooser is up, so the help is the only reason left to lock.
        if (form_.lockedFor(TForm1::Lock::Help) != running || form_.inputLocked() != running) {
            return noteFault(running
                    ? QStringLiteral("the main window is not locked while the help runs")
                    : QStringLiteral("the main window is still locked after the help sequence"));
        }
        if (!form_.isEnabled() || !help_.isEnabled()) {
            return noteFault(QStringLiteral("a window was disabled: locking must not change how it looks"));
        }
        if (running) {
            // The first step is taken at the start and the bar is reset at the end, so between
            // events neither 0 nor the full value may be seen while the sequence runs.
            if (value < help::Step || value > help::Full - help::Step || value % help::Step != 0) {
                return noteFault(QStringLiteral("the help's bar stands at %1").arg(value));
            }
            // The interval must follow from the bar's value alone: the fast one from SpeedUpAt on,
            // the slow one below it.
            if (interval != (value >= help::SpeedUpAt ? help::FastInterval : help::StartInterval)) {
                return noteFault(
                    QStringLiteral("the help timer ticks every %1 ms at %2").arg(interval).arg(value));
            }
        } else if (value != 0 || interval != help::StartInterval || help_.isVisible()) {
            const QString fault = QStringLiteral("the help window was not reset: bar %1, interval %2")
                                      .arg(value)
                                      .arg(interval);
            return noteFault(fault);
        }
        // The command has to show the window and take the first step at once, before any tick.
        if (expect_.helpStart && (!running || !help_.isVisible() || value != help::Step)) {
            return noteFault(QStringLiteral("the help command did not start the help sequence"));
        }
        if (!expect_.helpStart && !before_.helpRunning && running) {
            return noteFault(QStringLiteral("the help sequence started unasked"));
        }
        if (expect_.helpHidden && help_.isVisible()) {
            return noteFault(QStringLiteral("the help window did not close"));
        }
        // Boxes answered during this event. Exactly one is allowed, and only on the tick that ends
        // the sequence.
        const int boxes = counts.helpBoxes - helpBoxesBefore_;
        if (before_.helpRunning && !running) {
            ++counts.helpRuns;
            if (kind != Kind::Tick || boxes != 1) {
                noteFault(QStringLiteral("the help sequence ended with %1 boxes").arg(boxes));
            }
        } else if (boxes != 0) {
            noteFault(QStringLiteral("a help box came outside the end of a sequence"));
        }
    }

    void checkBoard()
    {
        const Layout now = game().layout();
        const int wins = counts.wins - winsBefore_;
        const bool yes = counts.yes != yesBefore_;
        if (expect_.panel >= 0) {
            ++counts.clicksOnTiles;
            // The expected board is rebuilt from the snapshot, because the game has already moved
            // on. Panel numbers start at 0 and tile numbers at 1, so panel 11 is looked up as tile
            // 12, while 0 marks the blank.
            Layout moved = before_.layout;
            int cell = 0;
            int blank = 0;
            for (int c = 0; c < CellCount; ++c) {
                cell = moved[static_cast<std::size_t>(c)] == expect_.panel + 1 ? c : cell;
                blank = moved[static_cast<std::size_t>(c)] == 0 ? c : blank;
            }
            const bool slides = soak::neighbours(cell, blank);
            if (slides) {
                std::swap(moved[static_cast<std::size_t>(cell)], moved[static_cast<std::size_t>(blank)]);
                ++counts.moves;
            }
            // A slide is silent and a refused click beeps exactly once.
            if (beeps_ != before_.beeps + (slides ? 0 : 1)) {
                const QString fault
                    = QStringLiteral("a click on tile %1 that %2 gave %3 beeps")
                          .arg(expect_.panel + 1)
                          .arg(slides ? QStringLiteral("slides") : QStringLiteral("is refused"))
                          .arg(beeps_ - before_.beeps);
                return noteFault(fault);
            }
            // Refused clicks count too. It is raised before the win is judged, and a Yes then sets
            // it back to 0.
            ++clicksSinceDeal_;
            // Short of the solved board, the result must match the prediction tile for tile and no
            // prompt may come.
            if (moved != soak::Solved) {
                if (wins != 0 || now != moved) {
                    const QString fault = QStringLiteral("a click on tile %1 left %2, expected %3")
                                              .arg(expect_.panel + 1)
                                              .arg(QString::fromStdString(formatBoard(now)),
                                                  QString::fromStdString(formatBoard(moved)));
                    return noteFault(fault);
                }
            } else if (wins != 1) {
                return noteFault(QStringLiteral("a solved board asked %1 times").arg(wins));
            } else if (yes) {
                // Yes deals a new game inside the same event, so the board left is random. It
                // cannot be predicted, only tested for being solvable.
                ++counts.deals;
                clicksSinceDeal_ = 0;
                solving_ = false;
                if (!isSolvable(now)) {
                    return noteFault(QStringLiteral("Yes dealt an unsolvable board"));
                }
            } else if (now != soak::Solved) {
                return noteFault(QStringLiteral("No did not leave the solved board"));
            }
        } else if (expect_.deal) {
            ++counts.deals;
            clicksSinceDeal_ = 0;
            // As after Yes, the deal itself is not predicted. It must be silent, bring no prompt
            // and leave a board that can be solved.
            if (wins != 0 || beeps_ != before_.beeps || !isSolvable(now)) {
                return noteFault(QStringLiteral("a new game beeped, asked or dealt an unsolvable board"));
            }
        } else if (wins != 0 || beeps_ != before_.beeps || now != before_.layout) {
            const QString fault = QStringLiteral("the board changed: %1 became %2")
                                      .arg(QString::fromStdString(formatBoard(before_.layout)),
                                          QString::fromStdString(formatBoard(now)));
            return noteFault(fault);
        }
        // Checked after each event, so a count that drifts is caught at once. Two slides and one
        // refused click after a deal must give 3.
        if (game().moveCount() != clicksSinceDeal_) {
            noteFault(
                QStringLiteral("MoveCount %1, expected %2").arg(game().moveCount()).arg(clicksSinceDeal_));
        }
    }
};

}  // namespace

// The handler that was in place before the soak's own. Messages that are not dropped go on to it,
// and cleanupTestCase puts it back.
QtMessageHandler testLibHandler = nullptr;

// The offscreen platform says so on every menu it opens; one such line per event buries the figures.
void dropOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Type and opening words must both match, so other warnings still reach the log.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) {
        return;
    }
    testLibHandler(type, context, text);
}

class WindowSoakTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testLibHandler = qInstallMessageHandler(dropOffscreenNotes);
        installAccessibleInterfaces();
    }
    void cleanupTestCase() { qInstallMessageHandler(testLibHandler); }

    void randomEventsKeepWindowsAndGameTogether()
    {
        const quint64 seed = soakSeed();
        const int events = eventCount();
        std::printf(
            "window soak: seed %llu, %d events (DIVAVADI_SOAK_SEED, DIVAVADI_SOAK_EVENTS change them)\n",
            static_cast<unsigned long long>(seed), events);
        // Flushed so that the seed is on record even if the run crashes before its end.
        std::fflush(stdout);

        // Made as start-up makes them: the main window, then the About and help-wait windows. Only
        // the clock that play-again reseeds from is the soak's, so that a seed repeats a run.
        std::mt19937_64 times(seed);
        // The clock gives milliseconds within a day, 0 to 86,399,999. It has a generator of its
        // own, so a clock read does not shift the choice of events.
        TForm1 Form1(
            Game([&times] { return std::uniform_int_distribution<std::uint32_t>(0, 86'399'999)(times); }));
        // Both windows are given the main window, so they are declared after it and destroyed
        // before it.
        Tobomne obomne(Tobomne::embeddedPicture(), &Form1);
        TForm2 Form2(&Form1);
        Form1.setAboutWindow(&obomne);
        Form1.setHelpWindow(&Form2);
        // The soak ticks the help timer itself, in its own order, for the same reason.
        Form2.Timer1->blockSignals(true);

        // Made once the windows are wired together, and before the first event, since it reads the
        // starting colour and takes over beeps and exits.
        Soak soak(Form1, obomne, Form2, seed);
        Form1.show();
        Form1.activateWindow();
        // The soak sends keys to the active window and needs the native handle, so it starts only
        // when the window is up and active.
        QVERIFY(QTest::qWaitForWindowActive(&Form1));

        soak.run(events);
        const Counts& c = soak.counts;
        std::printf("window soak: %d events (%d while locked, %d accessibility presses), %d clicks on tiles, "
                    "%d moves, "
                    "%d beeps, %d "
                    "wins (%d yes), "
                    "%d deals, %d help runs (%d ticks), %d colours chosen, %d cancelled, %d menus opened, "
                    "%d menu commands, %d exit requests, %d probes behind modal boxes\n",
            c.events, c.eventsWhileLocked, c.presses, c.clicksOnTiles, c.moves, soak.beeps(), c.wins, c.yes,
            c.deals, c.helpRuns, c.ticks, c.colorsChosen, c.colorsCancelled, c.menusOpened,
            c.commandsFromMenus, c.exitRequests, c.blockedProbes);
        QVERIFY2(soak.fault.isEmpty(), qPrintable(soak.fault));
        // A run without a win or a finished help sequence would have left those checks unused, so
        // it fails. DIVAVADI_SOAK_EVENTS must therefore be large enough for both to happen.
        QVERIFY(c.wins > 0);
        QVERIFY(c.helpRuns > 0);
    }
};

// The windows are widgets, so this test needs a full QApplication.
QTEST_MAIN(WindowSoakTest)
#include "WindowSoakTest.moc"
