// The floor for start-up and click figures: the least Qt Widgets program with the game window's shape.
#include "BoardGeometry.h"
#include "WindowTexts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <array>
#include <cstdlib>

namespace {

// The blank stands where the game's fixed start has it, so that the benchmarks' clicks are legal and refused
// alike in both.
constexpr int StartBlankCell = 12;

// A tile that is clicked as the game's panels are: pressed and released on it with the left button.
class Tile final : public QLabel {
public:
    Tile(const QString& caption, QWidget* parent, void (*clicked)(Tile*))
        : QLabel(caption, parent), clicked_(clicked)
    {
    }

    int cell = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override { pressed_ = event->button() == Qt::LeftButton; }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            clicked_(this);
        }
        pressed_ = false;
    }

private:
    void (*clicked_)(Tile*);
    bool pressed_ = false;
};

Tile* blank = nullptr;

// A tile beside the blank trades places with it; any other is refused with a beep.
void click(Tile* tile)
{
    if (tile == blank) {
        return;
    }
    const int rows = std::abs(divavadi::rowOf(tile->cell) - divavadi::rowOf(blank->cell));
    const int columns = std::abs(divavadi::columnOf(tile->cell) - divavadi::columnOf(blank->cell));
    if (rows + columns != 1) {
        QApplication::beep();
        return;
    }
    std::swap(tile->cell, blank->cell);
    tile->setGeometry(divavadi::cellRect(tile->cell));
    blank->setGeometry(divavadi::cellRect(blank->cell));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(divavadi::mainWindowTitle());
    auto* client = new QWidget(&window);
    client->setFixedSize(divavadi::ClientWidth, divavadi::ClientHeight);
    window.setCentralWidget(client);
    for (int cell = 0, number = 1; cell < divavadi::CellCount; ++cell) {
        const bool isBlank = cell == StartBlankCell;
        auto* tile = new Tile(isBlank ? QString() : QString::number(number++), client, click);
        tile->setFrameStyle(QFrame::Panel | QFrame::Raised);
        tile->setAlignment(Qt::AlignCenter);
        tile->cell = cell;
        tile->setGeometry(divavadi::cellRect(cell));
        if (isBlank) {
            blank = tile;
        }
    }

    // Three menus, as many entries as a real game has, and an exit key that the probe can press.
    QMenu* game = window.menuBar()->addMenu(QStringLiteral("&Игра"));
    game->addAction(QStringLiteral("&Новая игра"))->setShortcut(QKeySequence(Qt::Key_F2));
    QAction* quit = game->addAction(QStringLiteral("&Выход"));
    quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    QObject::connect(quit, &QAction::triggered, &app, &QApplication::quit);
    window.menuBar()->addMenu(QStringLiteral("&Вид"))->addAction(QStringLiteral("&Цвет фона"));
    window.menuBar()->addMenu(QStringLiteral("&Помощь"))->addAction(QStringLiteral("&О Программе"));

    window.show();
    return QApplication::exec();
}
