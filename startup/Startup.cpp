// The application object, made only where a display can be opened; otherwise one line on stderr.
#include "Startup.h"

#include "OneLine.h"
#ifndef Q_OS_WIN
#include "Platform.h"
#include "TerminationSignals.h"
#endif

#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace divavadi {

namespace {

void printNoDisplay(const QString& reason)
{
    std::fprintf(stderr, "divavadi: cannot open a display: %s\n", oneLine(reason).constData());
    std::fflush(stderr);
}

QString firstLine(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0).trimmed(); }

// QStandardPaths warns of a missing or odd XDG_RUNTIME_DIR whatever the platform: never the cause.
bool isAboutThePlatform(const QString& warning)
{
    return !warning.startsWith(QLatin1String("QStandardPaths: "));
}

// A null string stays null: Qt's message pattern writes "category: " for any category but none.
const char* orNull(const QByteArray& text) { return text.isNull() ? nullptr : text.constData(); }

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QByteArray file;
    int line;
    QByteArray function;
    QString text;
};

// Qt names why a platform plugin could not be loaded as a library only in this category's debug
// messages, which are off unless asked for: under an address-space limit, the one cause there is.
constexpr const char* LibraryCategory = "qt.core.library";

// Qt's X11 plugin starts its event thread while the application object is made.
std::mutex heldMutex;
QtMessageHandler previousHandler = nullptr;
QLoggingCategory::CategoryFilter previousFilter = nullptr;
bool libraryDebugAsked = false;
bool passThrough = false;
std::vector<HeldMessage> heldMessages;
std::vector<QString> warnings;
QString libraryFailure;

void forward(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (previousHandler != nullptr) {
        previousHandler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, text)));
    }
}

void hearLibraryDebug(QLoggingCategory* category)
{
    if (previousFilter != nullptr) {
        previousFilter(category);
    }
    if (std::strcmp(category->categoryName(), LibraryCategory) == 0) {
        libraryDebugAsked = category->isDebugEnabled();
        category->setEnabled(QtDebugMsg, true);
    }
}

// Qt's own test: a value that is set and does not read as 0 makes warnings abort the process.
bool isFatalSetting(const char* name)
{
    const QByteArray value = qgetenv(name);
    if (value.isEmpty()) {
        return false;
    }
    bool ok = false;
    return value.toInt(&ok, 0) != 0 || !ok;
}

// Qt reports a platform that cannot start with a warning naming the cause, then a fatal message
// listing every plugin, then abort(): a core dump for what is only a bad environment. Until the
// application object exists, messages are held, and the fatal one becomes one line naming the cause.
void holdStartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    const bool library = context.category != nullptr && std::strcmp(context.category, LibraryCategory) == 0;
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        // Whole: a display name can hold a line break, which the one line shows escaped.
        warnings.push_back(text.trimmed());
    } else if (library && type == QtDebugMsg && text.contains(QLatin1String("/platforms/"))) {
        // "/usr/lib/.../platforms/libqxcb.so" cannot load: Cannot load library ...: (the loader's reason)
        const QLatin1String marker("cannot load: ");
        const qsizetype cause = text.indexOf(marker);
        if (cause >= 0) {
            libraryFailure = firstLine(text.mid(cause + marker.size()));
        }
    }
    if (type == QtFatalMsg) {
        // The plugin tried last gave its cause last; a failed library load outranks any warning.
        QString reason = firstLine(text);
        const auto cause = std::find_if(warnings.rbegin(), warnings.rend(), isAboutThePlatform);
        if (!libraryFailure.isEmpty()) {
            reason = libraryFailure;
        } else if (cause != warnings.rend()) {
            reason = *cause;
        }
        printNoDisplay(reason);
        std::_Exit(NoDisplayExitCode);
    }
    if (library && type == QtDebugMsg && !libraryDebugAsked) {
        return;
    }
    if (passThrough) {
        // This very message may be the one Qt aborts on: it must be out first.
        forward(type, context, text);
        return;
    }
    heldMessages.push_back({type, QByteArray(context.category), QByteArray(context.file), context.line,
        QByteArray(context.function), text});
}

void passOn(const std::vector<HeldMessage>& held)
{
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(
            orNull(message.file), message.line, orNull(message.function), orNull(message.category));
        forward(message.type, context, message.text);
    }
}

}  // namespace

std::unique_ptr<QApplication> openApplication(int& argc, char* argv[])
{
#ifdef Q_OS_WIN
    // One window system, always there: nothing to choose, no display to look for.
    int& appArgc = argc;
    char** appArgv = argv;
#else
    // Qt keeps the argument list it is given for the application's whole life.
    static PlatformArguments arguments(argc, argv);
    if (!arguments.displayGiven()) {
        printNoDisplay(QStringLiteral("no DISPLAY or WAYLAND_DISPLAY is set"));
        return nullptr;
    }
    int& appArgc = arguments.argc();
    char** appArgv = arguments.argv();
#endif
    passThrough = isFatalSetting("QT_FATAL_WARNINGS") || isFatalSetting("QT_FATAL_CRITICALS");
    previousHandler = qInstallMessageHandler(holdStartMessages);
    previousFilter = QLoggingCategory::installFilter(hearLibraryDebug);
    auto app = std::make_unique<QApplication>(appArgc, appArgv);
    QLoggingCategory::installFilter(previousFilter);
    qInstallMessageHandler(previousHandler);
#ifndef Q_OS_WIN
    arguments.giveBack(argc, argv);
#endif
    std::vector<HeldMessage> held;
    std::vector<QString> heard;
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        held.swap(heldMessages);
        heard.swap(warnings);
    }
    // Some plugins start without a screen (linuxfb with no framebuffer) and Qt aborts at the first
    // window; their first warning says what they missed.
    if (QGuiApplication::screens().isEmpty()) {
        const auto cause = std::find_if(heard.begin(), heard.end(), isAboutThePlatform);
        printNoDisplay(cause == heard.end() ? QStringLiteral("the platform has no screen") : *cause);
        return nullptr;
    }
    passOn(held);
#ifndef Q_OS_WIN
    quitOnTerminationSignals();
#endif
    return app;
}

}  // namespace divavadi
