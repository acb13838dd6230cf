// The application object, made only where a display can be opened; otherwise one line on stderr.
#include "ApplicationObject.h"

#include "OneLine.h"
#include "QtArguments.h"
#ifndef Q_OS_WIN
#include "Descriptors.h"
#include "DrawingThread.h"
#include "Platform.h"
#endif

#include <QByteArray>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <vector>
#ifndef Q_OS_WIN
#include <csignal>
#include <iterator>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace divavadi {

namespace {

void printNoDisplay(const QString& reason)
{
    std::fprintf(stderr, "divavadi: cannot open a display: %s\n", oneLine(reason).constData());
    std::fflush(stderr);
}

QString firstLine(const QString& text) { return text.section(QLatin1Char('\n'), 0, 0).trimmed(); }

struct Warning {
    QByteArray category;
    QString text;
};

// Never the cause: QStandardPaths warns of a missing or odd XDG_RUNTIME_DIR whatever the platform, and
// Qt 6.5 and later follow any failure of the X11 plugin with a hint that it needs xcb-cursor, which the
// loader's own reason names first when that library is in fact missing.
bool isAboutThePlatform(const Warning& warning)
{
    const bool cursorHint
        = warning.category == "qt.qpa.plugin" && warning.text.contains(QLatin1String("xcb-cursor"));
    return !cursorHint && !warning.text.startsWith(QLatin1String("QStandardPaths: "));
}

// Qt's X11 plugin names the display it could not connect to; libxcb writes the server's refusal
// (an authorisation the server wants and was not given) to stderr itself, where no handler hears it.
constexpr const char* X11Category = "qt.qpa.xcb";

#ifndef Q_OS_WIN
// The signals a library may end the process with while the application object is made: GLib's g_error
// (SIGTRAP, when it cannot make its wakeup's pipe or allocate), abort(), a fault.
constexpr int FatalSignals[] = {SIGTRAP, SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE};

// The descriptors of the RawStderr in use, for the signal handler.
int savedStderr = -1;
int keptStderr = -1;

void writeAll(int descriptor, const char* bytes, ssize_t size)
{
    for (ssize_t done = 0; done < size;) {
        const ssize_t wrote = write(descriptor, bytes + done, size_t(size - done));
        if (wrote <= 0) {
            return;
        }
        done += wrote;
    }
}

// Async-signal-safe: what was kept goes to the real stderr, so that a death does not lose it. From
// SIGTRAP, which GLib raises after its message, or SIGABRT after a line of GLib's error, its last line
// becomes the game's one line and the exit code 1; any other signal is raised again, as it came.
void passOnAndEnd(int signal)
{
    dup2(savedStderr, STDERR_FILENO);
    const off_t size = lseek(keptStderr, 0, SEEK_END);
    static char tail[1024];
    const off_t tailStart = size > off_t(sizeof tail) ? size - off_t(sizeof tail) : 0;
    ssize_t tailSize = pread(keptStderr, tail, size_t(size - tailStart), tailStart);
    tailSize = tailSize < 0 ? 0 : tailSize;
    while (tailSize > 0 && (tail[tailSize - 1] == '\n' || tail[tailSize - 1] == ' ')) {
        --tailSize;
    }
    ssize_t lineStart = tailSize;
    while (lineStart > 0 && tail[lineStart - 1] != '\n') {
        --lineStart;
    }
    // GLib 2.86 (Debian testing) ends a g_error with abort() where earlier ones trapped: its words mark it.
    constexpr char glibError[] = "GLib-ERROR **";
    bool glibSaidSo = false;
    for (ssize_t at = lineStart; !glibSaidSo && at + ssize_t(sizeof glibError - 1) <= tailSize; ++at) {
        glibSaidSo = std::memcmp(tail + at, glibError, sizeof glibError - 1) == 0;
    }
    const bool glibEnded = signal == SIGTRAP || (signal == SIGABRT && glibSaidSo);
    const bool oneLineOfOurs = glibEnded && tailSize > lineStart;
    // Everything before the last line (the blank lines just before it left out: GLib's message opens with
    // one), or everything.
    ssize_t beforeEnd = lineStart;
    while (beforeEnd > 0 && tail[beforeEnd - 1] == '\n') {
        --beforeEnd;
    }
    beforeEnd = beforeEnd > 0 ? beforeEnd + 1 : (tailStart > 0 ? lineStart : 0);
    const off_t before = oneLineOfOurs ? tailStart + beforeEnd : size;
    static char chunk[4096];
    for (off_t at = 0; at < before;) {
        const ssize_t got = pread(keptStderr, chunk, size_t(std::min<off_t>(before - at, sizeof chunk)), at);
        if (got <= 0) {
            break;
        }
        writeAll(STDERR_FILENO, chunk, got);
        at += got;
    }
    if (!oneLineOfOurs) {
        // SA_RESETHAND has put the default action back.
        raise(signal);
        _exit(128 + signal);
    }
    for (ssize_t i = lineStart; i < tailSize; ++i) {
        const auto byte = static_cast<unsigned char>(tail[i]);
        tail[i] = byte < 0x20 || byte == 0x7f ? '?' : tail[i];
    }
    constexpr char prefix[] = "divavadi: cannot start: ";
    writeAll(STDERR_FILENO, prefix, sizeof prefix - 1);
    writeAll(STDERR_FILENO, tail + lineStart, tailSize - lineStart);
    writeAll(STDERR_FILENO, "\n", 1);
    _exit(NoDisplayExitCode);
}

// What the libraries write to stderr themselves while the application object is made, kept aside, and
// passed on should the process die meanwhile.
class RawStderr {
public:
    void start()
    {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        file_ = memfd_create("divavadi-stderr", MFD_CLOEXEC);
        if (saved_ < 0 || file_ < 0 || dup2(file_, STDERR_FILENO) < 0) {
            closeBoth();
            return;
        }
        savedStderr = saved_;
        keptStderr = file_;
        struct sigaction action = {};
        action.sa_handler = passOnAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(FatalSignals); ++i) {
            sigaction(FatalSignals[i], &action, &before_[i]);
        }
    }

    // Stderr as it was, and what was written to it meanwhile.
    QByteArray stop()
    {
        QByteArray written;
        if (saved_ < 0) {
            return written;
        }
        for (std::size_t i = 0; i < std::size(FatalSignals); ++i) {
            sigaction(FatalSignals[i], &before_[i], nullptr);
        }
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        char buffer[4096];
        lseek(file_, 0, SEEK_SET);
        // A file in memory: reading it never waits, so it may be read while the messages' lock is held.
        // NOLINTNEXTLINE(clang-analyzer-unix.BlockInCriticalSection)
        for (ssize_t got = 0; (got = read(file_, buffer, sizeof buffer)) > 0;) {
            written.append(buffer, got);
        }
        closeBoth();
        return written;
    }

private:
    void closeBoth()
    {
        for (int* descriptor : {&saved_, &file_}) {
            if (*descriptor >= 0) {
                close(*descriptor);
            }
            *descriptor = -1;
        }
    }

    int saved_ = -1;
    int file_ = -1;
    struct sigaction before_[std::size(FatalSignals)] {};
};
#else
// Windows programs write no such lines.
class RawStderr {
public:
    void start() { }
    QByteArray stop() { return {}; }
};
#endif

QString lastLine(const QByteArray& text)
{
    const QStringList lines = QString::fromLocal8Bit(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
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
std::vector<Warning> warnings;
QString libraryFailure;
RawStderr rawStderr;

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
#ifndef Q_OS_WIN
    if (const std::optional<QString> why = threadStartFailure(type, text)) {
        rawStderr.stop();
        endForNoThread(*why);
    }
#endif
    const bool library = context.category != nullptr && std::strcmp(context.category, LibraryCategory) == 0;
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        // Whole: a display name can hold a line break, which the one line shows escaped.
        warnings.push_back({QByteArray(context.category), text.trimmed()});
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
        const QString refusal = lastLine(rawStderr.stop());
        QString reason = firstLine(text);
        const auto cause = std::find_if(warnings.rbegin(), warnings.rend(), isAboutThePlatform);
        if (!libraryFailure.isEmpty()) {
            reason = libraryFailure;
        } else if (cause != warnings.rend()) {
            reason = cause->text;
            if (cause->category == X11Category && !refusal.isEmpty()) {
                reason += QStringLiteral(" (%1)").arg(refusal);
            }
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

std::unique_ptr<QApplication> openApplication(const CommandLine& commandLine, int& argc, char* argv[])
{
    // Qt keeps the argument list it is given for the application's whole life.
    static QtArguments arguments(commandLine);
#ifndef Q_OS_WIN
    // Windows has one window system, always there: nothing to choose, no display to look for.
    if (!choosePlatform(commandLine, arguments)) {
        printNoDisplay(QStringLiteral("no DISPLAY or WAYLAND_DISPLAY is set"));
        return nullptr;
    }
    switchOffQtsDrawingPool();
    if (!haveStartDescriptors()) {
        return nullptr;
    }
#endif
    int& appArgc = arguments.argc();
    char** appArgv = arguments.argv();
    passThrough = isFatalSetting("QT_FATAL_WARNINGS") || isFatalSetting("QT_FATAL_CRITICALS");
    previousHandler = qInstallMessageHandler(holdStartMessages);
    previousFilter = QLoggingCategory::installFilter(hearLibraryDebug);
    // Not with fatal warnings: Qt aborts on the very message it prints, which must reach the terminal.
    if (!passThrough) {
        rawStderr.start();
    }
    std::unique_ptr<QApplication> app;
    try {
        app = std::make_unique<QApplication>(appArgc, appArgv);
    } catch (const std::bad_alloc&) {
        // Qt's own allocations throw; the libraries' below it are GLib's, which raise SIGTRAP.
        const std::lock_guard<std::mutex> lock(heldMutex);
        const QByteArray raw = rawStderr.stop();
        std::fwrite(raw.constData(), 1, size_t(raw.size()), stderr);
        std::fprintf(stderr, "divavadi: cannot start: out of memory\n");
        std::fflush(stderr);
        std::_Exit(NoDisplayExitCode);
    }
    QByteArray raw;
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        raw = rawStderr.stop();
    }
    QLoggingCategory::installFilter(previousFilter);
    qInstallMessageHandler(previousHandler);
    arguments.giveBack(argc, argv);
    std::vector<HeldMessage> held;
    std::vector<Warning> heard;
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        held.swap(heldMessages);
        heard.swap(warnings);
    }
    // Some plugins start without a screen (linuxfb with no framebuffer) and Qt aborts at the first
    // window; their first warning says what they missed.
    if (QGuiApplication::screens().isEmpty()) {
        const auto cause = std::find_if(heard.begin(), heard.end(), isAboutThePlatform);
        printNoDisplay(cause == heard.end() ? QStringLiteral("the platform has no screen") : cause->text);
        return nullptr;
    }
    std::fwrite(raw.constData(), 1, size_t(raw.size()), stderr);
    passOn(held);
    return app;
}

}  // namespace divavadi
