// Qt Test benchmarks of the windows on the offscreen platform: a tile click, a new game, start-up's windows.
#include "AboutMe.h"
#include "BoardGeometry.h"
#include "BoardPanel.h"
#include "My.h"
#include "Solvability.h"
#include "progr.h"

#include <QAction>
#include <QtTest>

#include <memory>
#include <vector>

using namespace divavadi;

namespace {

// The exit and the beep while a benchmark runs: neither may end or slow the run.
void doNothing() { }

// Counts paint events, so that a benchmark can wait for a window's first paint.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The three windows in start-up's order and wiring.
struct StartWindows {
    TForm1 Form1;
    Tobomne obomne {Tobomne::embeddedPicture(), &Form1};
    TForm2 Form2 {&Form1};

    StartWindows()
    {
        Form1.setWindowIconText(QStringLiteral("Divavadi"));
        Form1.setAboutWindow(&obomne);
        Form1.setHelpWindow(&Form2);
        Form1.setExitNow(doNothing);
    }
};

// The offscreen platform says this once per shown fixed-size window, which would bury the figures.
QtMessageHandler qtHandler = nullptr;
void dropSizeHintNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message != QLatin1String("This plugin does not support propagateSizeHints()")) {
        qtHandler(type, context, message);
    }
}

constexpr int Tile4 = 3;
// At the start tile 4 stands right of the blank, so clicking it slides it there and back.
constexpr int Tile4StartCell = 13;
constexpr int BlankStartCell = 12;

bool placedAsGameSays(const TForm1& form, int panelIndex)
{
    return form.boardPanel(panelIndex)->geometry() == cellRect(form.game().cellOfPanel(panelIndex));
}

}  // namespace

class WindowBench : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qtHandler = qInstallMessageHandler(dropSizeHintNotice);
        qInfo("targets (informational): one click with its repaint < 0.5 ms");
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("offscreen"),
            "run with QT_QPA_PLATFORM=offscreen, as bench/windows.sh does");
    }

    // One legal click, from the mouse events to both panels placed and the window repainted.
    void clickTile()
    {
        TForm1 form;
        int beeps = 0;
        form.setBeeper([&beeps] { ++beeps; });
        form.setExitNow(doNothing);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.game().cellOfPanel(Tile4), Tile4StartCell);
        QCOMPARE(form.game().blankCell(), BlankStartCell);

        BoardPanel* tile = form.boardPanel(Tile4);
        const QPoint centre = tile->rect().center();
        int clicks = 0;
        QBENCHMARK
        {
            QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, centre);
            form.repaint();
            ++clicks;
        }
        // A click that beeped or moved nothing would make a figure of the wrong work.
        QCOMPARE(beeps, 0);
        QCOMPARE(form.game().moveCount(), clicks);
        QCOMPARE(form.game().cellOfPanel(Tile4), clicks % 2 == 0 ? Tile4StartCell : BlankStartCell);
        QVERIFY(placedAsGameSays(form, Tile4));
        QVERIFY(placedAsGameSays(form, BlankIndex));
    }

    // "Новая игра" as the menu command: the picks, the repair, all sixteen panels placed, then the repaint.
    void newGame()
    {
        TForm1 form;
        form.setBeeper(doNothing);
        form.setExitNow(doNothing);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QBENCHMARK
        {
            form.N3->trigger();
            form.repaint();
        }
        QCOMPARE(form.game().moveCount(), 0);
        QVERIFY(isSolvable(form.game().layout()));
        for (int index = 0; index < PanelCount; ++index) {
            QVERIFY(placedAsGameSays(form, index));
        }
    }

    // Start-up's windows: Form1, obomne and Form2 made, Form1 shown and painted for the first time.
    void startWindows()
    {
        // Kept until the end, so that their destruction is not in the figure.
        std::vector<std::unique_ptr<StartWindows>> made;
        QBENCHMARK
        {
            auto windows = std::make_unique<StartWindows>();
            PaintCounter counter;
            windows->Form1.installEventFilter(&counter);
            windows->Form1.show();
            while (counter.paints == 0) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            windows->Form1.removeEventFilter(&counter);
            made.push_back(std::move(windows));
        }
        QVERIFY(!made.empty());
        QVERIFY(made.back()->Form1.isVisible());
        QVERIFY(!made.back()->obomne.isVisible());
        QVERIFY(!made.back()->Form2.isVisible());
    }
};

QTEST_MAIN(WindowBench)
#include "window_bench.moc"
