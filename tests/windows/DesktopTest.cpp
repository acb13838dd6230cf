// The windows as a desktop treats them: a palette whose window and button colours differ, and the help-wait
// window minimised and restored while its sequence runs.
#include "AboutMe.h"
#include "BoardPanel.h"
#include "HelpTiming.h"
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "My.h"
#include "progr.h"

#include <QAction>
#include <QColorDialog>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace divavadi;

namespace {

// Under Fusion both roles are the same grey; a desktop colour scheme may set them apart.
const QColor WindowColor(40, 90, 200);
const QColor ButtonColor(230, 200, 60);

}  // namespace

class DesktopTest : public QObject, private MainWindowFixture {
    Q_OBJECT

private slots:
    // Before any window is made: the main window takes its colour when it is built.
    void initTestCase()
    {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Window, WindowColor);
        palette.setColor(QPalette::Button, ButtonColor);
        QApplication::setPalette(palette);
    }
    void cleanup()
    {
        form.reset();
        verifyNoWindowLeftOpen();
    }

    void startAndDefaultColorAreTheButtonFace()
    {
        open();
        QCOMPARE(form->formColor(), ButtonColor);
        QCOMPARE(form->boardPanel(0)->palette().color(QPalette::Button), ButtonColor);

        whenModal([](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            dialog->setCurrentColor(QColor(200, 30, 40));
            dialog->accept();
        });
        activate();
        QTest::keyClick(form.get(), Qt::Key_F3);
        QCOMPARE(form->formColor(), QColor(200, 30, 40));
        activate();
        QTest::keyClick(form.get(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(form->formColor(), ButtonColor);
    }

    // The help-wait and About windows are filled with the button face too, not the window colour.
    void otherWindowsAreTheButtonFace()
    {
        open();
        const TForm2 help(form.get());
        const Tobomne about(Tobomne::embeddedPicture(), form.get());
        QCOMPARE(help.palette().color(help.backgroundRole()), ButtonColor);
        QCOMPARE(about.palette().color(about.backgroundRole()), ButtonColor);
    }

    void restoreFromMinimisedIsNoHelpStep_data()
    {
        QTest::addColumn<int>("restoredAt");
        QTest::newRow("at 30") << 30;
        QTest::newRow("one step before the speed-up") << help::SpeedUpAt - help::Step;
        QTest::newRow("one step before the end") << help::Full - help::Step;
    }
    // Minimising and restoring the window shows it again, but that is no new help command: the bar
    // neither steps nor ends the sequence early.
    void restoreFromMinimisedIsNoHelpStep()
    {
        QFETCH(int, restoredAt);
        open();
        TForm2 help(form.get());
        form->setHelpWindow(&help);
        int ticks = 0;
        int jokeAfterTicks = -1;
        // The bar is stepped here by hand; on a slow platform (Wine) the help's own timer may tick too
        // meanwhile, and such a tick is a step like the others.
        const QObject counting;
        connect(help.Timer1, &QTimer::timeout, &counting, [&ticks] { ++ticks; });
        whenModal([&ticks, &jokeAfterTicks](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            jokeAfterTicks = ticks;
            box->buttons().first()->click();
        });

        form->N7->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        while (help.ProgressBar1->value() < restoredAt) {
            ++ticks;
            help.Timer1Timer();
        }
        const int ticksBeforeMinimising = ticks;
        help.showMinimized();
        QTRY_VERIFY(help.isMinimized());
        help.showNormal();
        QTRY_VERIFY(!help.isMinimized());
        QVERIFY(help.isVisible());
        QCOMPARE(help.ProgressBar1->value(), restoredAt + help::Step * (ticks - ticksBeforeMinimising));
        QCOMPARE(help.Timer1->interval(),
            help.ProgressBar1->value() < help::SpeedUpAt ? help::StartInterval : help::FastInterval);
        QCOMPARE(jokeAfterTicks, -1);

        // The show made the first step; the ticks for the others, no fewer, fill the bar.
        while (jokeAfterTicks < 0 && ticks < help::Full) {
            ++ticks;
            help.Timer1Timer();
        }
        QCOMPARE(jokeAfterTicks, help::Full / help::Step - 1);
        QCOMPARE(help.ProgressBar1->value(), 0);
    }
};

QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
