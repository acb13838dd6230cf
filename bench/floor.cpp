// The floor for start-up figures: the least Qt Widgets program with the game window's shape.
#include "BoardGeometry.h"
#include "WindowTexts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(divavadi::mainWindowTitle());
    auto* client = new QWidget(&window);
    client->setFixedSize(divavadi::ClientWidth, divavadi::ClientHeight);
    window.setCentralWidget(client);
    for (int index = 0; index < 16; ++index) {
        auto* tile = new QLabel(index == 15 ? QString() : QString::number(index + 1), client);
        tile->setFrameStyle(QFrame::Panel | QFrame::Raised);
        tile->setAlignment(Qt::AlignCenter);
        tile->setGeometry(divavadi::cellRect(index));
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
