// The main window: the board, the main and context menus, the background colour and exit commands.
#pragma once

#include "Game.h"
#include "GameObserver.h"
#include "InputLock.h"

#include <QColor>
#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QColorDialog;
class QKeySequence;
class QMenu;
class QMenuBar;
class QMessageBox;

namespace divavadi {

class BoardArea;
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

    // Why the window refuses input (see InputLock).
    using Lock = InputLock::Reason;
    const InputLock& inputLock() const { return *inputLock_; }
    bool inputLocked() const { return inputLock_->locked(); }
    bool lockedFor(Lock reason) const { return inputLock_->lockedFor(reason); }

    // Adds a command to `menu` as the item `name`; the one way in for every command of this window, its
    // menus and its shortcuts, so that the input lock holds for each of them.
    QAction* addCommand(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
        std::function<void()> handler);

    // Seams for tests: the refusal sound and the immediate end of the process.
    void setBeeper(std::function<void()> beeper) { beeper_ = std::move(beeper); }
    void setExitNow(std::function<void()> exitNow) { exitNow_ = std::move(exitNow); }
    // The help-wait and About windows, made at start-up after this one.
    void setHelpWindow(TForm2* Form2);
    void setAboutWindow(QWidget* obomne) { obomne_ = obomne; }

    // The window's components under their design names, as the other windows and tests reach them.
    QMenuBar* MainMenu1 = nullptr;  // the main menu
    QMenu* N1 = nullptr;  // Игра
    QAction* N3 = nullptr;  // Игра → Новая игра (F2)
    QMenu* N2 = nullptr;  // Игра → Цвет фона
    QAction* N14 = nullptr;  // Игра → Цвет фона → Изменить (F3)
    QAction* N15 = nullptr;  // Игра → Цвет фона → По умолчанию (Shift+F3)
    QAction* N4 = nullptr;  // Игра: the separator above Выход
    QAction* N5 = nullptr;  // Игра → Выход (Alt+X)
    QMenu* N6 = nullptr;  // Помощь
    QAction* N7 = nullptr;  // Помощь → Справка (F1)
    QAction* N8 = nullptr;  // Помощь: the separator above О Программе
    QAction* N9 = nullptr;  // Помощь → О Программе
    QMenu* PopupMenu1 = nullptr;  // the context menu, on a right click anywhere in the window
    QAction* N10 = nullptr;  // context menu → Помощь (as N7)
    QAction* N11 = nullptr;  // context menu → О Программе (as N9)
    QAction* N12 = nullptr;  // context menu: the separator above Выход
    QAction* N13 = nullptr;  // context menu → Выход (as N5)
    // The colour chooser; made by the first N14Click, and kept from then on.
    QColorDialog* ColorDialog1 = nullptr;

public slots:
    void Panel101Click(divavadi::BoardPanel* Sender);  // a left click on a tile, Panel101 … Panel115
    void N3Click();  // new game: the shuffle
    void N14Click();  // choose the background colour
    void N15Click();  // the default background colour
    void N5Click();  // exit at once
    void N7Click();  // the help-wait window
    void N9Click();  // the About window

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildBoard(QWidget* client);
    void buildMainMenu();
    void buildPopupMenu();
    void placePanel(int index);
    void setFormColor(const QColor& color);
    void askPlayAgain(int moveCount);
    void sayWinOnceAsked(QMessageBox* box, const QString& question);

    void panelsTraded(int panelA, int panelB) override;
    void beep() override;
    void solved(int moveCount) override;
    void shuffled() override;

    Game game_;
    BoardArea* board_ = nullptr;
    std::array<BoardPanel*, PanelCount> panels_ {};
    InputLock* inputLock_;
    QColor confirmedColor_ {Qt::black};
    TForm2* Form2_ = nullptr;
    QWidget* obomne_ = nullptr;
    bool centred_ = false;
    std::function<void()> beeper_;
    std::function<void()> exitNow_;
};

}  // namespace divavadi
