// The threads start-up needs: the one Qt's drawing hands large fills to, kept; none at all, one line.
#include "DrawingThread.h"

#include "OneLine.h"

#include <QSemaphore>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace divavadi {

namespace {

// Qt's fills keep a few kilobytes of spans on the stack; the default of 8 MB could be most of what a
// memory limit leaves.
constexpr unsigned DrawingStackSize = 256 * 1024;
// Ample for a thread that was just shown to start.
constexpr int StartMilliseconds = 10000;

void* nothing(void* /*unused*/) { return nullptr; }

// 0, or why no thread can be started: tried with a thread of our own first, as one the pool fails
// to start is lost to it, and its task with it. A Qt thread also opens a descriptor for its event
// loop's wake-ups as it starts, and without one GLib ends the process.
int threadStartError()
{
    const int wakeUp = eventfd(0, EFD_CLOEXEC);
    if (wakeUp < 0) {
        return errno;
    }
    close(wakeUp);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, DrawingStackSize);
    pthread_t thread {};
    const int error = pthread_create(&thread, &attributes, nothing, nullptr);
    pthread_attr_destroy(&attributes);
    if (error == 0) {
        pthread_join(thread, nullptr);
    }
    return error;
}

QtMessageHandler handlerBefore = nullptr;

void endOnThreadFailure(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (const std::optional<QString> why = threadStartFailure(type, text)) {
        endForNoThread(*why);
    }
    if (handlerBefore != nullptr) {
        handlerBefore(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, text)));
    }
}

}  // namespace

void sayNoThread(const QString& why)
{
    std::fprintf(stderr, "divavadi: cannot start the game's threads: %s\n", oneLine(why).constData());
    std::fflush(stderr);
}

std::optional<QString> threadStartFailure(QtMsgType type, const QString& text)
{
    const QLatin1String failure("QThread::start: Thread creation error");
    if ((type != QtWarningMsg && type != QtCriticalMsg) || !text.startsWith(failure)) {
        return std::nullopt;
    }
    // "QThread::start: Thread creation error (Resource temporarily unavailable)": the reason alone.
    QString why = text.mid(failure.size()).trimmed();
    if (why.startsWith(QLatin1Char('(')) && why.endsWith(QLatin1Char(')'))) {
        why = why.mid(1, why.size() - 2);
    }
    return why.isEmpty() ? text : why;
}

void endForNoThread(const QString& why)
{
    sayNoThread(why);
    std::_Exit(NoThreadExitCode);
}

void endWhenNoThreadStarts() { handlerBefore = qInstallMessageHandler(endOnThreadFailure); }

void switchOffQtsDrawingPool()
{
    if (qEnvironmentVariableIsEmpty("QT_NO_GUI_THREADPOOL")) {
        qputenv("QT_NO_GUI_THREADPOOL", "1");
    }
}

bool keepOneDrawingThread()
{
    if (const int error = threadStartError(); error != 0) {
        sayNoThread(QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setStackSize(DrawingStackSize);
    pool->setExpiryTimeout(-1);
    // One thread takes every task in turn: the fills of a window this size need no more.
    pool->setMaxThreadCount(1);
    auto started = std::make_shared<QSemaphore>();
    pool->start([started] { started->release(); });
    if (!started->tryAcquire(1, StartMilliseconds)) {
        sayNoThread(QStringLiteral("the drawing thread did not start"));
        return false;
    }
    return true;
}

}  // namespace divavadi
