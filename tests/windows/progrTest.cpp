// The help-wait window: the progress sequence tick by tick, the joke, and the main window's lock and look.
#include "progr.h"
#include "AccessibleFactory.h"
#include "BoardPanel.h"
#include "BoardText.h"
#include "HelpTiming.h"
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "My.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace divavadi;

namespace {

struct Step {
    int position;
    int interval;
    bool operator==(const Step& other) const
    {
        return position == other.position && interval == other.interval;
    }
};

// Found by QCOMPARE through argument-dependent lookup, for readable failures.
char* toString(const Step& step)
{
    return QTest::toString(QStringLiteral("%1@%2").arg(step.position).arg(step.interval));
}

// The one pin of the help's pace, written out to catch a change to it; every other test, and the scripts
// (through facts.sh), count in the constants of HelpTiming.h.
static_assert(help::Step == 5 && help::Full == 100);
static_assert(help::StartInterval == 200 && help::FastInterval == 140 && help::SpeedUpAt == 60);

// After the show event: 5 at 200 ms; 10 .. 55 at 200 ms; 60 lowers the interval to 140 ms; 65 .. 95 at 140.
QVector<Step> expectedSteps()
{
    QVector<Step> steps;
    for (int position = help::Step; position < help::Full; position += help::Step) {
        steps.append({position, position < help::SpeedUpAt ? help::StartInterval : help::FastInterval});
    }
    return steps;
}

struct Joke {
    SeenBox box;
    bool transientForMain = false;
    bool mainWindowLocked = false;
    bool helpHidden = false;
    int position = -1;
    int interval = -1;
    bool timerRunning = true;
};

}  // namespace

class progrTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<TForm2> help;

    Step now() const { return {help->ProgressBar1->value(), help->Timer1->interval()}; }

    // Records what the joke box shows and how the windows stand while it is up, then answers it.
    void answerJoke(Joke* seen)
    {
        whenModal([this, seen](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            seen->box = SeenBox(box);
            seen->transientForMain = box->windowHandle()->transientParent() == form->windowHandle();
            seen->mainWindowLocked = locked();
            seen->helpHidden = !help->isVisible();
            seen->position = help->ProgressBar1->value();
            seen->interval = help->Timer1->interval();
            seen->timerRunning = help->Timer1->isActive();
            box->buttons().first()->click();
        });
    }

    // One help command stepped by hand: the steps seen after the show event and each tick.
    QVector<Step> runByHand(Joke* seen)
    {
        QVector<Step> steps;
        form->N7->trigger();
        steps.append(now());
        while (help->ProgressBar1->value() < help::Full - help::Step) {
            help->Timer1Timer();
            steps.append(now());
        }
        answerJoke(seen);
        help->Timer1Timer();
        return steps;
    }

private slots:
    void initTestCase() { installAccessibleInterfaces(); }
    void init()
    {
        open();
        help = std::make_unique<TForm2>(form.get());
        form->setHelpWindow(help.get());
    }
    void cleanup()
    {
        help.reset();
        form.reset();
        verifyNoWindowLeftOpen();
    }

    void createdHiddenWithTheTimerOff()
    {
        QVERIFY(!help->isVisible());
        QVERIFY(!help->Timer1->isActive());
        QCOMPARE(help->windowTitle(), QStringLiteral("Подождите..."));
        QVERIFY(!(help->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(help->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!(help->windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(help->pos(), QPoint(273, 277));
        QCOMPARE(help->Label1->text(), QStringLiteral("Идёт подготовка справки к просмотру"));
        QCOMPARE(help->Label1->pos(), QPoint(40, 8));
        QCOMPARE(help->ProgressBar1->geometry(), QRect(56, 24, 150, 13));
        QCOMPARE(help->ProgressBar1->minimum(), 0);
        QCOMPARE(help->ProgressBar1->maximum(), help::Full);
        QVERIFY(!help->ProgressBar1->isTextVisible());
        QCOMPARE(now(), (Step {0, help::StartInterval}));
    }

    // The label is sized when the window is first shown: shown, it holds all of its text.
    void shownWindowFitsItsText()
    {
        form->N7->trigger();
        QCOMPARE(help->Label1->size(), help->Label1->sizeHint());
        QVERIFY(help->Label1->width()
            >= QFontMetrics(help->Label1->font()).horizontalAdvance(help->Label1->text()));
        QVERIFY(help->Label1->geometry().right() < help->width());
    }

    void sequenceStepByStep()
    {
        Joke seen;
        const QVector<Step> steps = runByHand(&seen);
        QCOMPARE(steps, expectedSteps());

        QCOMPARE(seen.box.title, QStringLiteral("Information"));
        QCOMPARE(seen.box.text, QStringLiteral("А зачем,собственно, здесь справка? И так все понятно! :)"));
        QCOMPARE(seen.box.icon, QMessageBox::Information);
        QCOMPARE(seen.box.buttons, QStringList {QStringLiteral("OK")});
        // The help window is hidden under it: the box belongs to the main window.
        QVERIFY(seen.transientForMain);
        // While the joke is up the help window is gone and reset, but the main window is still locked.
        QVERIFY(seen.mainWindowLocked);
        QVERIFY(seen.helpHidden);
        QCOMPARE(seen.position, 0);
        QCOMPARE(seen.interval, help::StartInterval);
        QVERIFY(!seen.timerRunning);
        QVERIFY(!locked());
    }

    void secondRunIsTheSame()
    {
        Joke first;
        Joke second;
        const QVector<Step> once = runByHand(&first);
        const QVector<Step> twice = runByHand(&second);
        QCOMPARE(twice, once);
        QVERIFY(second.mainWindowLocked);
        QVERIFY(!locked());
    }

    // Every way in is refused while the help runs, and open again once its box is answered.
    void mainWindowIsInertMeanwhile()
    {
        form->N7->trigger();
        QVERIFY(help->isVisible());
        QVERIFY(locked());
        const QString before = board();
        // On a slow platform (Wine) the inputs below can take longer than a tick: the help's own ticks
        // step the bar meanwhile, five each, and no input may add to them.
        int ownTicks = 0;
        const QObject counting;
        connect(help->Timer1, &QTimer::timeout, &counting, [&ownTicks] { ++ownTicks; });
        const auto everyInput = [this] {
            for (const QKeySequence& keys :
                {QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_F1), QKeySequence(Qt::ALT | Qt::Key_X),
                    QKeySequence(Qt::Key_F3), QKeySequence(Qt::SHIFT | Qt::Key_F3)}) {
                QTest::keySequence(form.get(), keys);
                QTest::keySequence(help.get(), keys);
            }
            // The menu bar's access key for «&Игра».
            const auto letterI = static_cast<Qt::Key>(0x0418);
            QTest::sendKeyEvent(QTest::Press, form.get(), letterI, QStringLiteral("И"), Qt::AltModifier);
            QTest::sendKeyEvent(QTest::Release, form.get(), letterI, QStringLiteral("И"), Qt::AltModifier);
            // Alt pressed and released alone arms the menu bar.
            QTest::keyClick(form.get(), Qt::Key_Alt);
            QTest::mouseClick(form->boardPanel(3), Qt::LeftButton);  // tile 4, right of the blank
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                form->boardPanel(3)->mapTo(form.get(), form->boardPanel(3)->rect().center()));
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {},
                form->MainMenu1->mapTo(
                    form.get(), form->MainMenu1->actionGeometry(form->N1->menuAction()).center()));
            QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, QPoint(20, 60));
            QContextMenuEvent menuEvent(
                QContextMenuEvent::Mouse, QPoint(5, 5), form->clientArea()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(form->clientArea(), &menuEvent);
            // A screen reader's press on the cell tile 4 stands on.
            QAccessible::queryAccessibleInterface(form->clientArea())
                ->child(form->game().cellOfPanel(3))
                ->actionInterface()
                ->doAction(QAccessibleActionInterface::pressAction());
        };
        everyInput();
        QCOMPARE(board(), before);
        QCOMPARE(form->game().moveCount(), 0);
        QCOMPARE(exits, 0);
        QCOMPARE(beeps, 0);
        QCOMPARE(help->ProgressBar1->value(), 5 + 5 * ownTicks);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QVERIFY(!form->PopupMenu1->isVisible());
        // Locked is not disabled: neither window is, and the help window goes on taking its own input.
        QVERIFY(form->isEnabled());
        QVERIFY(help->isEnabled());
        QVERIFY(help->windowHandle()->transientParent() == form->windowHandle());

        Joke seen;
        answerJoke(&seen);
        while (help->ProgressBar1->value() != 0) {
            help->Timer1Timer();
        }
        QVERIFY(seen.mainWindowLocked);
        QVERIFY(!locked());
        activate();
        QTest::mouseClick(form->boardPanel(3), Qt::LeftButton);
        QCOMPARE(form->game().moveCount(), 1);
        QCOMPARE(form->game().cellOfPanel(3), 12);
        QTest::keyClick(form.get(), Qt::Key_X, Qt::AltModifier);
        QCOMPARE(exits, 1);
    }

    // Locking changes nothing in how the main window looks: board and menu bar stay as they were. Both looks
    // are of the main window inactive, as it is behind the help window: Windows draws an inactive window's
    // menu bar titles grey, and so does Qt 6.8's Windows palette, which is no sign of the lock.
    void mainWindowLooksTheSameWhileLocked()
    {
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        const QImage before = form->grab().toImage();
        form->N7->trigger();
        QVERIFY(locked());
        help->Timer1->stop();
        help->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(help.get()));
        const QImage during = form->grab().toImage();
        QCOMPARE(during.size(), before.size());
        int differing = 0;
        QRect where;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                if (during.pixel(x, y) != before.pixel(x, y)) {
                    ++differing;
                    where |= QRect(x, y, 1, 1);
                }
            }
        }
        const QWidget* part = differing > 0 ? form->childAt(where.center()) : nullptr;
        const QString partName
            = QString::fromLatin1(part != nullptr ? part->metaObject()->className() : "the frame");
        const QString failure = QStringLiteral("%1 pixels differ, within %2,%3 %4x%5, over %6 %7")
                                    .arg(differing)
                                    .arg(where.x())
                                    .arg(where.y())
                                    .arg(where.width())
                                    .arg(where.height())
                                    .arg(partName, part != nullptr ? part->objectName() : QString());
        QVERIFY2(differing == 0, qPrintable(failure));
    }

    void contextMenuHelpStartsTheSameSequence()
    {
        form->N10->trigger();
        QVERIFY(help->isVisible());
        QVERIFY(locked());
        QCOMPARE(now(), (Step {help::Step, help::StartInterval}));
        QVERIFY(help->Timer1->isActive());
    }

    void realTimerRun()
    {
        QVector<Step> ticks;
        connect(help->Timer1, &QTimer::timeout, this, [this, &ticks] { ticks.append(now()); });
        Joke seen;
        answerJoke(&seen);
        form->N7->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!locked(), 15000);

        // Each tick as it arrives: 10 .. 95, then the last one that ends the sequence and resets.
        QVector<Step> expected = expectedSteps().mid(1);
        expected.append({0, help::StartInterval});
        QCOMPARE(ticks, expected);
        QVERIFY(seen.mainWindowLocked);
        QCOMPARE(seen.box.text, QStringLiteral("А зачем,собственно, здесь справка? И так все понятно! :)"));
    }
};

QTEST_MAIN(progrTest)
#include "progrTest.moc"
