// Termination signals in one process: the exit code after a signal, the default action on a stuck loop.
#include "TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace divavadi;

namespace {

enum class Scenario {
    OneSignal,  // raised from the running loop
    InModalDialog,  // raised while a Qt modal dialog runs its own loop
    SecondAfterTaken,  // the first taken by the loop, a second one while the windows close
    SecondBeforeTaken,  // two signals before the loop has come for the first
    LoopStuck,  // one signal, and the loop never comes back
    IgnoredAtStart,  // ignored before the game starts, as under nohup
};

struct Ending {
    int exitCode = -1;  // -1 when it died of a signal
    int signal = 0;
    double seconds = 0;
};

[[noreturn]] void stayStuck()
{
    for (;;) {
        ::pause();
    }
}

// In the child: what the game's main() would return.
int runScenario(Scenario scenario, int signalNumber)
{
    // The test's own runner may have set them otherwise.
    for (const int each : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(each, SIG_DFL);
    }
    if (scenario == Scenario::IgnoredAtStart) {
        std::signal(signalNumber, SIG_IGN);
    }
    int argc = 1;
    char name[] = "TerminationSignalsTest";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    quitOnTerminationSignals();
    // Time for a wrongly caught signal to reach the loop before the ignored case ends.
    QTimer quitLater;
    quitLater.setSingleShot(true);
    QObject::connect(&quitLater, &QTimer::timeout, &app, [] { QCoreApplication::exit(0); });
    QTimer::singleShot(0, &app, [&app, &quitLater, scenario, signalNumber] {
        switch (scenario) {
        case Scenario::OneSignal:
            std::raise(signalNumber);
            break;
        case Scenario::InModalDialog: {
            QDialog dialog;
            QTimer raiseInDialog;
            raiseInDialog.setSingleShot(true);
            QObject::connect(
                &raiseInDialog, &QTimer::timeout, &dialog, [signalNumber] { std::raise(signalNumber); });
            raiseInDialog.start(0);
            if (dialog.exec() != QDialog::Rejected) {
                ::_exit(90);
            }
            break;
        }
        case Scenario::SecondAfterTaken:
            QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { std::raise(SIGHUP); });
            std::raise(signalNumber);
            break;
        case Scenario::SecondBeforeTaken:
            std::raise(signalNumber);
            std::raise(SIGHUP);
            stayStuck();
        case Scenario::LoopStuck:
            std::raise(signalNumber);
            stayStuck();
        case Scenario::IgnoredAtStart:
            std::raise(signalNumber);
            quitLater.start(100);
            break;
        }
    });
    return QApplication::exec();
}

Ending runInChild(Scenario scenario, int signalNumber)
{
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(runScenario(scenario, signalNumber));
    }
    Ending ending;
    int status = 0;
    // The child's start-up counts too, which a busy machine can stretch many times over: the limit only tells
    // a child that never ends from one that does.
    const auto limit = started + std::chrono::seconds(TerminationGraceSeconds + 60);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ending.signal = -1;  // still running: neither an exit nor the signal's own end
            return ending;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ending.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (WIFEXITED(status)) {
        ending.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        ending.signal = WTERMSIG(status);
    }
    return ending;
}

}  // namespace

Q_DECLARE_METATYPE(Scenario)

class TerminationSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void endings_data()
    {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<int>("exitCode");  // -1: the process must die of endSignal
        QTest::addColumn<int>("endSignal");

        QTest::newRow("SIGTERM") << Scenario::OneSignal << SIGTERM << 143 << 0;
        QTest::newRow("SIGINT") << Scenario::OneSignal << SIGINT << 130 << 0;
        QTest::newRow("SIGHUP") << Scenario::OneSignal << SIGHUP << 129 << 0;
        QTest::newRow("SIGTERM in a modal dialog") << Scenario::InModalDialog << SIGTERM << 143 << 0;
        QTest::newRow("SIGTERM taken, then SIGHUP: the first counts")
            << Scenario::SecondAfterTaken << SIGTERM << 143 << 0;
        QTest::newRow("SIGTERM, then SIGHUP before the loop comes")
            << Scenario::SecondBeforeTaken << SIGTERM << -1 << SIGHUP;
        QTest::newRow("SIGTERM with the loop stuck") << Scenario::LoopStuck << SIGTERM << -1 << SIGTERM;
        QTest::newRow("SIGINT with the loop stuck") << Scenario::LoopStuck << SIGINT << -1 << SIGINT;
        QTest::newRow("SIGTERM ignored at start") << Scenario::IgnoredAtStart << SIGTERM << 0 << 0;
    }

    void endings()
    {
        QFETCH(Scenario, scenario);
        QFETCH(int, signalNumber);
        QFETCH(int, exitCode);
        QFETCH(int, endSignal);

        const Ending ending = runInChild(scenario, signalNumber);
        QVERIFY2(ending.signal != -1, "the child was still running well after the grace");
        QCOMPARE(ending.exitCode, exitCode);
        QCOMPARE(ending.signal, endSignal);
        if (scenario == Scenario::LoopStuck) {
            // The loop gets its grace before the default action.
            QVERIFY2(
                ending.seconds >= TerminationGraceSeconds - 0.1, qPrintable(QString::number(ending.seconds)));
        }
    }
};

QTEST_APPLESS_MAIN(TerminationSignalsTest)
#include "TerminationSignalsTest.moc"
