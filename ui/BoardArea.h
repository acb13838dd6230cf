// The main window's client area, which holds the board, and what assistive technology is told of the board.
#pragma once

#include <QWidget>

namespace divavadi {

class BoardPanel;

// Says a short text to a screen reader: a notification, never shown on screen.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent);
    void say(const QString& text);
};

// To assistive technology the board is a table of four rows of four cells in reading order; a cell is a
// place, not a tile, and is named by the tile that stands on it. Pressing a cell is a click on that tile.
class BoardArea : public QWidget {
    Q_OBJECT
public:
    explicit BoardArea(QWidget* parent);

    // The panel that stands on `cell`, after the window has placed its panels.
    BoardPanel* panelAt(int cell) const;
    // While locked, a cell reports that it cannot be pressed, and its press action is gone.
    bool pressesRefused() const { return locked_; }
    void setPressesRefused(bool refused);
    // A press from assistive technology on `cell`: a click on the tile that stands there. A screen reader
    // may click the cell's centre with the mouse for the same key as well (Orca 43, when it finds the
    // pointer slow to move, presses the cell and then its own late click arrives): the first mouse press
    // on the board after it, if it is on that cell's centre and the pointer has not been elsewhere on the
    // board in between, is that same click and is dropped; a refusal is said again once it is over.
    void pressCell(int cell);

    // The window tells the board what happened, and the board tells assistive technology. A move
    // renames the two cells it changed and gives the accessibility focus to the tile's new cell, which
    // a screen reader reads out; the winning move gives it none, as the win prompt takes the focus, and is
    // said by `sayWinningMove` once the prompt holds it: one notification, the tile, its place and the
    // prompt's `question`; a refusal is said as a notification; a deal renames every cell and moves the
    // focus: to the board itself, or to its first cell when the board holds it.
    void tileMoved(int fromCell, int toCell, bool winning = false);
    void sayWinningMove(const QString& question);
    void pressRefused();
    void dealt();
    // The window is the player's again (after a box, the colour chooser or the help): the focus goes back
    // where it was, so that a screen reader says where the player is.
    void focusAgain();

    // Where the accessibility focus was given last: a cell, or the board itself (TableFocus). The object
    // holding it says it is focused, as screen readers check before they read a focus change.
    static constexpr int TableFocus = -1;
    int accessibleFocus() const { return focus_; }

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void giveAccessibleFocus(int where);
    bool atCentreOf(int cell, const QPointF& global) const;
    void pointerMoved(const QMouseEvent& move);

    bool locked_ = false;
    // The cell whose centre the presses' own mouse clicks may still land on, or NoCell, and how many of
    // them are still to come: a reader may press again before the first press's click has arrived.
    static constexpr int NoCell = -1;
    int clickOwed_ = NoCell;
    int clicksOwed_ = 0;
    void forgetOwedClicks()
    {
        clickOwed_ = NoCell;
        clicksOwed_ = 0;
    }
    // The panel whose press was dropped as a press's own, until its release; the refusal the press said.
    const BoardPanel* dropped_ = nullptr;
    QString saidOfPress_;
    int focus_ = TableFocus;
    Announcer* announcer_ = nullptr;
};

}  // namespace divavadi
