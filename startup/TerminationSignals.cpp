// Termination signals: SIGTERM, SIGINT and SIGHUP close the windows and end the game with 128 + the signal.
#include "TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace divavadi {

namespace {

// The handlers share these with the event loop; lock-free atomics are safe in a signal handler.
std::atomic<int> firstSignal {0};
std::atomic<bool> firstSignalTaken {false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

int signalPipe[2] = {-1, -1};

// Only async-signal-safe calls below, down to onTerminationSignal.
[[noreturn]] void endByDefaultAction(int signalNumber)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
    // Inside the signal's own handler it is blocked until the handler returns, which a stuck
    // process might never see.
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signalNumber);
    ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}

extern "C" void onGraceOver(int /*alarm*/) { endByDefaultAction(firstSignal.load()); }

extern "C" void onTerminationSignal(int signalNumber)
{
    const int saved = errno;
    int none = 0;
    if (firstSignal.compare_exchange_strong(none, signalNumber)) {
        // The alarm is armed before the byte is written, so no path leaves it unarmed.
        struct sigaction action = {};
        action.sa_handler = onGraceOver;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, nullptr);
        ::alarm(TerminationGraceSeconds);
        const auto byte = static_cast<unsigned char>(signalNumber);
        [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    } else if (!firstSignalTaken.load()) {
        // The event loop has not come for the first one: it is not coming.
        endByDefaultAction(signalNumber);
    }
    // Once the loop has taken the first signal the windows are closing; the grace still runs.
    errno = saved;
}

void takeFirstSignal()
{
    unsigned char byte = 0;
    if (::read(signalPipe[0], &byte, 1) != 1) {
        return;
    }
    firstSignalTaken.store(true);
    // A native dialog (the GTK colour chooser under the gtk3 platform theme) runs the toolkit's
    // own loop, which exit() cannot end and only closing the dialog does.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog != nullptr && dialog->isVisible() && dialog->isModal()) {
            dialog->reject();
        }
    }
    // exit() also leaves the loop of any Qt modal dialog that is open at the time.
    QCoreApplication::exit(128 + firstSignal.load());
}

}  // namespace

void quitOnTerminationSignals()
{
    // Without the pipe the signals keep their default action, which still ends the game.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, takeFirstSignal);
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current = {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace divavadi
