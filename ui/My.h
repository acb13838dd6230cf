// The main window: the board, the main and context menus, the background colour and exit commands.
#pragma once

#include "Game.h"
#include "GameObserver.h"

#include <QColor>
#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QActionGroup;
class QColorDialog;
class QMenu;
class QMenuBar;

namespace divavadi {

class BoardPanel;
class TForm2;

class TForm1 : public QMainWindow, private GameObserver {
    Q_OBJECT
public:
    // The game starts from its fixed start position; tests hand in another one.
    explicit TForm1(Game game = Game(), QWidget* parent = nullptr);
    ~TForm1() override;

    const Game& game() const { return game_; }
    BoardPanel* boardPanel(int index) const { return panels_.at(static_cast<std::size_t>(index)); }
    QWidget* clientArea() const { return centralWidget(); }
    QColor formColor() const;
    QColor lastConfirmedColor() const { return confirmedColor_; }

    // Why the window refuses input. While any reason holds, no click, accessibility press, key,
    // shortcut or command reaches the game, and the window looks as it always does.
    enum class Lock : unsigned {
        WinPrompt = 1U << 0U,  // from the winning click until the play-again question is answered
        ColourChooser = 1U << 1U,
        Help = 1U << 2U,  // from the help command until the help-wait window's sequence has ended
    };
    bool inputLocked() const { return locks_ != 0U; }
    bool lockedFor(Lock reason) const { return (locks_ & static_cast<unsigned>(reason)) != 0U; }

    // Seams for tests: the refusal sound and the immediate end of the process.
    void setBeeper(std::function<void()> beeper) { beeper_ = std::move(beeper); }
    void setExitNow(std::function<void()> exitNow) { exitNow_ = std::move(exitNow); }
    // The help-wait and About windows, made at start-up after this one.
    void setHelpWindow(TForm2* Form2);
    void setAboutWindow(QWidget* obomne) { obomne_ = obomne; }

    // The window's components under their design names, as the other windows and tests reach them.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* N1 = nullptr;
    QAction* N3 = nullptr;
    QMenu* N2 = nullptr;
    QAction* N14 = nullptr;
    QAction* N15 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QMenu* N6 = nullptr;
    QAction* N7 = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N10 = nullptr;
    QAction* N11 = nullptr;
    QAction* N12 = nullptr;
    QAction* N13 = nullptr;
    // Made by the first N14Click, and kept from then on.
    QColorDialog* ColorDialog1 = nullptr;

public slots:
    void Panel101Click(divavadi::BoardPanel* Sender);
    void N3Click();
    void N14Click();
    void N15Click();
    void N5Click();
    void N7Click();
    void N9Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBoard(QWidget* client);
    void buildMainMenu();
    void buildPopupMenu();
    void placePanel(int index);
    void setFormColor(const QColor& color);
    void lock(Lock reason);
    void unlock(Lock reason);
    bool isOwnWidget(const QObject* object) const;
    void askPlayAgain(int moveCount);

    void panelsTraded(int panelA, int panelB) override;
    void beep() override;
    void solved(int moveCount) override;
    void shuffled() override;

    Game game_;
    std::array<BoardPanel*, PanelCount> panels_ {};
    QActionGroup* commands_ = nullptr;
    QColor confirmedColor_ {Qt::black};
    unsigned locks_ = 0;
    TForm2* Form2_ = nullptr;
    QWidget* obomne_ = nullptr;
    bool centred_ = false;
    std::function<void()> beeper_;
    std::function<void()> exitNow_;
};

}  // namespace divavadi
