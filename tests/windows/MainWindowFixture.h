// The main window as the window tests use it: a fixed clock, beeps and exits counted instead of made, and
// the check that a test leaves no window open.
#pragma once

#include "BoardText.h"
#include "My.h"

#include <QtTest>

#include <memory>

namespace divavadi {

// A test is to end with no window up, boxes and dialogs included.
inline void verifyNoWindowLeftOpen()
{
    QStringList open;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            open << widget->metaObject()->className() + QStringLiteral(" «") + widget->windowTitle() + "»";
        }
    }
    QVERIFY2(open.isEmpty(), qPrintable("left open: " + open.join(", ")));
}

struct MainWindowFixture {
    std::unique_ptr<TForm1> form;
    int beeps = 0;
    int exits = 0;

    void open(Game game = Game([] { return 0U; }))
    {
        form = std::make_unique<TForm1>(std::move(game));
        beeps = 0;
        exits = 0;
        form->setBeeper([this] { ++beeps; });
        form->setExitNow([this] { ++exits; });
        form->show();
        activate();
    }
    // A closed dialog leaves no active window on the offscreen platform, and shortcuts need one.
    void activate()
    {
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    QString board() const { return QString::fromStdString(formatBoard(form->game().layout())); }
    bool locked() const { return form->inputLocked(); }
};

}  // namespace divavadi
