// Start-up guards around the application object: the display check and the termination signals.
#include "Startup.h"

#include "Resources.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace divavadi {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

void printNoDisplay(const QString& reason)
{
    std::fprintf(stderr, "divavadi: cannot open a display: %s\n", qUtf8Printable(reason));
    std::fflush(stderr);
}

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;

// Qt reports a platform that cannot start with a warning naming the cause, then a fatal
// message listing every plugin, then abort(): a core dump for what is only a bad environment.
void holdStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, QByteArray(context.category), text});
        return;
    }
    QString reason = text.section(QLatin1Char('\n'), 0, 0);
    // The first platform warning names the cause ("could not connect to display :7"); later
    // ones only say that the plugin did not load.
    for (const HeldMessage& held : heldMessages) {
        if (held.category.startsWith("qt.qpa")) {
            reason = held.text.section(QLatin1Char('\n'), 0, 0).trimmed();
            break;
        }
    }
    printNoDisplay(reason);
    std::_Exit(NoDisplayExitCode);
}

int signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signalNumber)
{
    // Only async-signal-safe work here: the event loop reads the byte and quits.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

bool platformRequested(int argc, char* argv[])
{
    if (isSet("QT_QPA_PLATFORM")) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return true;
        }
    }
    return false;
}

void passOnHeldMessages()
{
    const std::vector<HeldMessage> held = std::move(heldMessages);
    heldMessages.clear();
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (previousHandler != nullptr) {
            previousHandler(message.type, context, message.text);
        } else {
            qt_message_output(message.type, context, message.text);
        }
    }
}

void quitOnTerminationSignals()
{
    // Without the pipe the signals keep their default action, which still ends the game.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char signalNumber = 0;
        if (::read(signalPipe[0], &signalNumber, 1) == 1) {
            // exit() also leaves the loop of any modal dialog that is open at the time.
            QCoreApplication::exit(128 + signalNumber);
        }
    });
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction current { };
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action { };
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

// Waits for the first paint of the window it watches, then sets the icon and goes.
class IconAfterFirstFrame : public QObject {
public:
    explicit IconAfterFirstFrame(QObject* parent) : QObject(parent)
    {
        // A zero timer fires once the event loop is back, after the frame has gone to the screen.
        afterFrame_.setSingleShot(true);
        afterFrame_.setInterval(0);
        connect(&afterFrame_, &QTimer::timeout, this, [this] {
            QApplication::setWindowIcon(programIcon());
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            afterFrame_.start();
        }
        return false;
    }

private:
    QTimer afterFrame_;
};

}  // namespace

void setIconAfterFirstFrame(QWidget& mainWindow)
{
    mainWindow.installEventFilter(new IconAfterFirstFrame(&mainWindow));
}

std::unique_ptr<QApplication> openApplication(int& argc, char* argv[])
{
    if (!platformRequested(argc, argv) && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        printNoDisplay(QStringLiteral("no DISPLAY or WAYLAND_DISPLAY is set"));
        return nullptr;
    }
    previousHandler = qInstallMessageHandler(holdStartMessages);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previousHandler);
    passOnHeldMessages();
    quitOnTerminationSignals();
    return app;
}

}  // namespace divavadi
