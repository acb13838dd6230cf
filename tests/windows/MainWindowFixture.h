// The main window as the window tests use it: a fixed clock, and beeps and exits counted instead of made.
#pragma once

#include "BoardText.h"
#include "My.h"

#include <QtTest>

#include <memory>

namespace divavadi {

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
