// The client area that holds the board, and what it tells assistive technology of a move, a refusal, a deal.
#include "BoardArea.h"

#include "AccessibleEvents.h"
#include "AccessibleTexts.h"
#include "Board.h"
#include "BoardPanel.h"

#include <QAccessible>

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
    QAccessible::State changed;
    changed.disabled = true;
    for (int cell = 0; cell < CellCount; ++cell) {
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(cell);
        sendAccessibleEvent(event);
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

void BoardArea::pressRefused() { announcer_->say(spoken::tileCannotMove()); }

void BoardArea::dealt()
{
    for (int cell = 0; cell < CellCount; ++cell) {
        send(this, cell, QAccessible::NameChanged);
    }
    // A reader says nothing of a focus given to what holds it already (Orca 48 finds the board focused
    // when the window opens): a deal there is said as a notification.
    if (focus_ == TableFocus) {
        announcer_->say(spoken::boardName());
        return;
    }
    giveAccessibleFocus(TableFocus);
}

void BoardArea::focusAgain() { giveAccessibleFocus(focus_); }

void BoardArea::giveAccessibleFocus(int where)
{
    focus_ = where;
    // TableFocus is no child: the event is the board's own.
    send(this, where, QAccessible::Focus);
}

}  // namespace divavadi
