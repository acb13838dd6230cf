// The main window: board panels placed from the game, menus, colour chooser and exit.
#include "My.h"

#include "BoardArea.h"
#include "BoardGeometry.h"
#include "BoardPanel.h"
#include "ButtonFace.h"
#include "Fonts.h"
#include "SystemBeep.h"
#include "WindowTexts.h"
#include "progr.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace divavadi {

TForm1::TForm1(Game game, QWidget* parent)
    : QMainWindow(parent),
      game_(std::move(game)),
      inputLock_(new InputLock(this)),
      beeper_(systemBeep),
      exitNow_([] {
          // Exit ends the program at once, without closing the windows one by one.
          std::fflush(nullptr);
          std::_Exit(0);
      })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(mainWindowTitle());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    auto* client = new BoardArea(this);
    board_ = client;
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    client->setFont(designFont(11));
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    setFormColor(buttonFace());

    buildBoard(client);
    buildMainMenu();
    buildPopupMenu();
    client->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(client, &QWidget::customContextMenuRequested, this, [this, client](const QPoint& pos) {
        inputLock_->runUnlocked([this, client, pos] { PopupMenu1->popup(client->mapToGlobal(pos)); });
    });

    // Assistive technology hears whether a tile can be pressed, as the lock comes and goes.
    connect(inputLock_, &InputLock::lockedChanged, board_, &BoardArea::setPressesRefused);
    // Back from a box, the chooser or the help, a screen reader's focus is on the board again, not on the
    // window alone, whose title is all it would say; a lock lifted while another window is active leaves
    // that to the window's activation (changeEvent).
    connect(inputLock_, &InputLock::lockedChanged, this, [this](bool locked) {
        if (!locked && isActiveWindow()) {
            board_->focusAgain();
        }
    });

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    game_.setObserver(this);
}

TForm1::~TForm1() { game_.setObserver(nullptr); }

void TForm1::buildBoard(QWidget* client)
{
    for (int index = 0; index < PanelCount; ++index) {
        const QString caption = index == BlankIndex ? QString() : QString::number(index + 1);
        auto* panel = new BoardPanel(index, caption, client);
        panel->setObjectName(QStringLiteral("Panel%1").arg(101 + index));
        panels_[static_cast<std::size_t>(index)] = panel;
        placePanel(index);
        // The blank has no click handler: a click on it does nothing at all.
        if (index != BlankIndex) {
            connect(panel, &BoardPanel::clicked, this,
                [this, panel] { inputLock_->runUnlocked([this, panel] { Panel101Click(panel); }); });
        }
    }
}

QAction* TForm1::addCommand(QMenu* menu, const char* name, const QString& caption,
    const QKeySequence& shortcut, std::function<void()> handler)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // The shortcuts also act while the About window is the active one.
    action->setShortcutContext(Qt::ApplicationShortcut);
    inputLock_->addCommand(action, std::move(handler));
    return action;
}

void TForm1::buildMainMenu()
{
    const auto separator = [](QMenu* menu, const char* name) {
        QAction* line = menu->addSeparator();
        line->setObjectName(QLatin1String(name));
        return line;
    };

    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    N1 = MainMenu1->addMenu(QStringLiteral("&Игра"));
    N1->setObjectName(QStringLiteral("N1"));
    N3 = addCommand(N1, "N3", QStringLiteral("&Новая игра"), QKeySequence(Qt::Key_F2), [this] { N3Click(); });
    N2 = N1->addMenu(QStringLiteral("&Цвет фона"));
    N2->setObjectName(QStringLiteral("N2"));
    N14 = addCommand(
        N2, "N14", QStringLiteral("Из&менить"), QKeySequence(Qt::Key_F3), [this] { N14Click(); });
    N15 = addCommand(N2, "N15", QStringLiteral("По ум&олчанию"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
        [this] { N15Click(); });
    N4 = separator(N1, "N4");
    N5 = addCommand(
        N1, "N5", QStringLiteral("&Выход"), QKeySequence(Qt::ALT | Qt::Key_X), [this] { N5Click(); });
    N6 = MainMenu1->addMenu(QStringLiteral("&Помощь"));
    N6->setObjectName(QStringLiteral("N6"));
    N7 = addCommand(N6, "N7", QStringLiteral("&Справка"), QKeySequence(Qt::Key_F1), [this] { N7Click(); });
    N8 = separator(N6, "N8");
    N9 = addCommand(N6, "N9", QStringLiteral("&О Программе"), QKeySequence(), [this] { N9Click(); });
}

void TForm1::buildPopupMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N10 = addCommand(PopupMenu1, "N10", QStringLiteral("&Помощь"), QKeySequence(), [this] { N7Click(); });
    N11 = addCommand(
        PopupMenu1, "N11", QStringLiteral("&О Программе"), QKeySequence(), [this] { N9Click(); });
    N12 = PopupMenu1->addSeparator();
    N12->setObjectName(QStringLiteral("N12"));
    N13 = addCommand(PopupMenu1, "N13", QStringLiteral("&Выход"), QKeySequence(), [this] { N5Click(); });
}

void TForm1::placePanel(int index)
{
    BoardPanel* panel = boardPanel(index);
    panel->setGeometry(cellRect(game_.cellOfPanel(index)));
    panel->setCell(game_.cellOfPanel(index));
}

QColor TForm1::formColor() const { return centralWidget()->palette().color(QPalette::Window); }

void TForm1::setFormColor(const QColor& color) { setBackground(*centralWidget(), color); }

void TForm1::setHelpWindow(TForm2* Form2)
{
    Form2_ = Form2;
    if (Form2_ != nullptr) {
        // The help-wait window says when its sequence is over; the lock is this window's own to lift.
        connect(Form2_, &TForm2::sequenceEnded, this, [this] { inputLock_->unlock(Lock::Help); });
    }
}

// Mouse clicks and accessibility presses alike arrive here, through the input lock.
void TForm1::Panel101Click(BoardPanel* Sender) { game_.Panel101Click(Sender->index()); }

void TForm1::N3Click() { game_.N3Click(); }

void TForm1::N14Click()
{
    // Made on first use: building the chooser costs more than the whole rest of the window.
    if (ColorDialog1 == nullptr) {
        ColorDialog1 = new QColorDialog(this);
        ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
    }
    ColorDialog1->setCurrentColor(confirmedColor_);
    inputLock_->lock(Lock::ColorChooser);
    const bool confirmed = ColorDialog1->exec() == QDialog::Accepted;
    inputLock_->unlock(Lock::ColorChooser);
    if (confirmed) {
        confirmedColor_ = ColorDialog1->selectedColor();
        setFormColor(confirmedColor_);
    }
}

void TForm1::N15Click() { setFormColor(buttonFace()); }

void TForm1::N5Click() { exitNow_(); }

void TForm1::N7Click()
{
    if (Form2_ == nullptr) {
        return;
    }
    // The help window's show event starts its sequence before this window is locked.
    Form2_->show();
    inputLock_->lock(Lock::Help);
}

void TForm1::N9Click()
{
    if (obomne_ == nullptr) {
        return;
    }
    obomne_->show();
    obomne_->raise();
    obomne_->activateWindow();
}

void TForm1::showEvent(QShowEvent* event)
{
    // Centred once, on first show; later shows keep where the player put the window.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* screen = this->screen()) {
            const QRect available = screen->availableGeometry();
            const QSize size = sizeHint().expandedTo(minimumSize());
            // QRect::center() rounds down from the last pixel, which leaves an even margin one short.
            move(available.x() + (available.width() - size.width()) / 2,
                available.y() + (available.height() - size.height()) / 2);
        }
    }
    QMainWindow::showEvent(event);
}

void TForm1::changeEvent(QEvent* event)
{
    // Whenever the player comes back to this window (from About, another program, or a box that has gone),
    // the focus is on the board again: the window has no keyboard focus of its own to tell of.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !inputLocked()) {
        board_->focusAgain();
    }
    QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the game even while the About window is still open.
    event->accept();
    QCoreApplication::quit();
}

void TForm1::panelsTraded(int panelA, int panelB)
{
    // A shuffle's picks are drawn once, when it ends.
    if (game_.shuffling()) {
        return;
    }
    placePanel(panelA);
    placePanel(panelB);
    // Out of a shuffle, a trade is a move: the blank stands where the tile was.
    const int tile = panelA == BlankIndex ? panelB : panelA;
    board_->tileMoved(game_.cellOfPanel(BlankIndex), game_.cellOfPanel(tile), game_.isSolved());
}

void TForm1::shuffled()
{
    for (int index = 0; index < PanelCount; ++index) {
        placePanel(index);
    }
    board_->dealt();
}

void TForm1::beep()
{
    beeper_();
    board_->pressRefused();
}

void TForm1::solved(int moveCount)
{
    // Locked from this moment, before the question is even up, so that nothing queued gets in.
    inputLock_->lock(Lock::WinPrompt);
    askPlayAgain(moveCount);
}

// Shown without waiting for it: the winning click, be it a press from a screen reader, returns at once.
void TForm1::askPlayAgain(int moveCount)
{
    // The winning tile is drawn in its cell before the question covers the board.
    centralWidget()->repaint();

    auto* box = new QMessageBox(this);
    box->setWindowModality(Qt::ApplicationModal);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(winPromptTitle());
    box->setText(winPromptText(moveCount));
    QPushButton* yes = box->addButton(winPromptYes(), QMessageBox::YesRole);
    QPushButton* no = box->addButton(winPromptNo(), QMessageBox::NoRole);
    box->setDefaultButton(yes);
    box->setEscapeButton(no);
    connect(box, &QDialog::finished, this, [this, box, yes] {
        box->deleteLater();
        if (box->clickedButton() == yes) {
            game_.Button2Click();
        }
        inputLock_->unlock(Lock::WinPrompt);
    });
    box->show();
    sayWinOnceAsked(box, winPromptText(moveCount));
}

// A screen reader cuts what it is saying when the focus moves, and the box takes the focus only once the
// window system activates it, which a busy machine may take seconds to do: the winning move and the question
// are said once the box holds the focus, however late, so that nothing the box brings cuts them. A box
// never activated (the player has gone to another window) is said when the player comes back to it.
void TForm1::sayWinOnceAsked(QMessageBox* box, const QString& question)
{
    auto* due = new QTimer(box);
    due->setSingleShot(true);
    connect(due, &QTimer::timeout, box, [this, question, due] {
        // Once: the timer goes, and its watch of the focus with it, so a focus moving between the box's
        // buttons says nothing more.
        disconnect(qApp, nullptr, due, nullptr);
        due->deleteLater();
        board_->sayWinningMove(question);
    });
    const auto sayOnceIn = [box, due](const QWidget* focus) {
        // Qt tells assistive technology of the new focus once its signal has returned.
        if (focus != nullptr && box->isAncestorOf(focus)) {
            due->start(0);
        }
    };
    connect(qApp, &QApplication::focusChanged, due,
        [sayOnceIn](QWidget* /*old*/, QWidget* now) { sayOnceIn(now); });
    // The window system's activation of the box is enough, should no widget of it take the keyboard focus.
    connect(qApp, &QGuiApplication::focusWindowChanged, due, [box, due](const QWindow* window) {
        if (window != nullptr && window == box->windowHandle()) {
            due->start(0);
        }
    });
    // Where the window system activates a window as it is shown, the box may hold the focus already.
    sayOnceIn(QApplication::focusWidget());
}

}  // namespace divavadi
