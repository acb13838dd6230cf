// The application object, made only where a display can be opened; otherwise one line on stderr.
#include "Startup.h"

#include "TerminationSignals.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

}  // namespace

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
