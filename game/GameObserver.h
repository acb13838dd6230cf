// What the game tells the window that shows it.
#pragma once

namespace divavadi {

class GameObserver {
public:
    GameObserver() = default;
    GameObserver(const GameObserver&) = delete;
    GameObserver& operator=(const GameObserver&) = delete;
    virtual ~GameObserver() = default;

    // Two panels have traded places: a tile and the blank after a move (also during a
    // shuffle), or two tiles when a shuffle repairs an unsolvable deal.
    virtual void panelsTraded(int panelA, int panelB) = 0;
    // A click was refused.
    virtual void beep() = 0;
    // The board is solved after `moveCount` clicks: the last thing the click does. The game waits
    // for nothing; whoever asks whether to play again deals with Button2Click on Yes.
    virtual void solved(int moveCount) = 0;
    // A shuffle has ended; the board shows a new game.
    virtual void shuffled() = 0;
};

}  // namespace divavadi
