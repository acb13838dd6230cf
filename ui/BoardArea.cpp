// The client area that holds the board, and what it tells assistive technology of a move, a refusal, a deal.
#include "BoardArea.h"

#include "AccessibleEvents.h"
#include "AccessibleTexts.h"
#include "Board.h"
#include "BoardPanel.h"

#include <QAccessible>
#include <QChildEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace divavadi {

namespace {

// Cell `cell` of the board, or the board itself, as assistive technology knows it.
void send(BoardArea* board, int cell, QAccessible::Event type)
{
    QAccessibleEvent event(board, type);
    event.setChild(cell);
    sendAccessibleEvent(event);
}

}  // namespace

Announcer::Announcer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Announcer"));
    // Never shown: it exists for assistive technology only, and takes no room in the window.
    hide();
}

// A screen reader says a notification when it is shown, so each text is a new showing.
void Announcer::say(const QString& text)
{
    setAccessibleName(text);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    sendAccessibleEvent(shown);
}

BoardArea::BoardArea(QWidget* parent) : QWidget(parent)
{
    // Beside the board in the window, not inside it: the board's children are its cells.
    announcer_ = new Announcer(parent != nullptr ? parent : this);
    // The pointer over the margin, too: see pressCell.
    setMouseTracking(true);
}

BoardPanel* BoardArea::panelAt(int cell) const
{
    for (BoardPanel* panel : findChildren<BoardPanel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (panel->cell() == cell) {
            return panel;
        }
    }
    return nullptr;
}

void BoardArea::setPressesRefused(bool refused)
{
    if (refused == locked_) {
        return;
    }
    locked_ = refused;
    // A click the lock takes never reaches a panel: none is owed once it has come or gone.
    forgetOwedClicks();
    QAccessible::State changed;
    changed.disabled = true;
    for (int cell = 0; cell < CellCount; ++cell) {
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(cell);
        sendAccessibleEvent(event);
    }
}

void BoardArea::pressCell(int cell)
{
    BoardPanel* panel = panelAt(cell);
    if (panel == nullptr) {
        return;
    }
    clicksOwed_ = cell == clickOwed_ ? clicksOwed_ + 1 : 1;
    clickOwed_ = cell;
    dropped_ = nullptr;
    saidOfPress_.clear();
    emit panel->clicked();
}

void BoardArea::childEvent(QChildEvent* event)
{
    // The panels are the board's children, each watched once it is complete: the pointer's moves over them
    // as well as its presses.
    if (event->polished() && qobject_cast<BoardPanel*>(event->child()) != nullptr) {
        auto* panel = static_cast<BoardPanel*>(event->child());
        panel->installEventFilter(this);
        panel->setMouseTracking(true);
    }
    QWidget::childEvent(event);
}

bool BoardArea::atCentreOf(int cell, const QPointF& global) const
{
    const BoardPanel* panel = panelAt(cell);
    if (panel == nullptr) {
        return false;
    }
    const QPoint centre = panel->mapToGlobal(panel->rect().center());
    // As near as the second click of a double click must be to the first: the same place.
    return (global.toPoint() - centre).manhattanLength()
        <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
}

bool BoardArea::eventFilter(QObject* watched, QEvent* event)
{
    const auto* panel = qobject_cast<const BoardPanel*>(watched);
    if (panel == nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonRelease && panel == dropped_) {
        dropped_ = nullptr;
        // The screen reader cuts what it is saying when it hears of its own click's press, which may come
        // after the press of the cell: a refusal is said again once that click is over, a notification like
        // the first, so that the last one heard is whole. (A move is read from the focus, which a reader
        // reads after the click's press as often as before: said again, it would cut the reading.)
        if (!saidOfPress_.isEmpty()) {
            announcer_->say(saidOfPress_);
        }
        return true;
    }
    if (clickOwed_ == NoCell) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseMove) {
        pointerMoved(*static_cast<const QMouseEvent*>(event));
    } else if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<const QMouseEvent*>(event);
        const bool owed = press->button() == Qt::LeftButton && panel->cell() == clickOwed_
            && atCentreOf(clickOwed_, press->globalPosition());
        // Dropped at its press, the click never reaches the panel, nor does its release make one.
        if (owed) {
            if (--clicksOwed_ == 0) {
                clickOwed_ = NoCell;
            }
            dropped_ = panel;
            return true;
        }
        forgetOwedClicks();
    }
    return QWidget::eventFilter(watched, event);
}

void BoardArea::mouseMoveEvent(QMouseEvent* event)
{
    pointerMoved(*event);
    QWidget::mouseMoveEvent(event);
}

void BoardArea::pointerMoved(const QMouseEvent& move)
{
    // A screen reader's click goes straight to the centre; a hand on the mouse passes elsewhere first.
    if (clickOwed_ != NoCell && move.buttons() == Qt::NoButton
        && !atCentreOf(clickOwed_, move.globalPosition())) {
        forgetOwedClicks();
    }
}

void BoardArea::tileMoved(int fromCell, int toCell, bool winning)
{
    send(this, fromCell, QAccessible::NameChanged);
    send(this, toCell, QAccessible::NameChanged);
    // The win prompt takes the focus at once, and a screen reader keeps only the latest of two focus
    // changes it has not read yet: the winning tile is said with the question instead.
    if (winning) {
        // Where the focus comes back to once the prompt has gone.
        focus_ = toCell;
        return;
    }
    giveAccessibleFocus(toCell);
}

void BoardArea::sayWinningMove(const QString& question)
{
    const BoardPanel* tile = focus_ != TableFocus ? panelAt(focus_) : nullptr;
    if (tile == nullptr) {
        return;
    }
    announcer_->say(spoken::winningMove(tile->text(), rowOf(focus_) + 1, columnOf(focus_) + 1, question));
}

void BoardArea::pressRefused()
{
    saidOfPress_ = spoken::tileCannotMove();
    announcer_->say(saidOfPress_);
}

void BoardArea::dealt()
{
    forgetOwedClicks();
    for (int cell = 0; cell < CellCount; ++cell) {
        send(this, cell, QAccessible::NameChanged);
    }
    // A reader keeps the review of the board it has built until the focus moves, and says nothing of a focus
    // given to what holds it already: a deal always moves the focus, to the board, or from the board to its
    // first cell, which a reader reads with its row, the new deal's first.
    giveAccessibleFocus(focus_ == TableFocus ? 0 : TableFocus);
}

void BoardArea::focusAgain() { giveAccessibleFocus(focus_); }

void BoardArea::giveAccessibleFocus(int where)
{
    focus_ = where;
    // TableFocus is no child: the event is the board's own.
    send(this, where, QAccessible::Focus);
}

}  // namespace divavadi
