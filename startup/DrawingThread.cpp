// The thread Qt's drawing hands large fills to, made at start-up and kept.
#include "DrawingThread.h"

#include <QSemaphore>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>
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

void sayNoThread(const char* why)
{
    std::fprintf(stderr,
        "divavadi: no thread can be started (%s); the game goes on, but may stop when it draws a large "
        "area\n",
        why);
    std::fflush(stderr);
}

}  // namespace

void keepOneDrawingThread()
{
    if (const int error = threadStartError(); error != 0) {
        sayNoThread(std::strerror(error));
        return;
    }
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setStackSize(DrawingStackSize);
    pool->setExpiryTimeout(-1);
    // One thread takes every task in turn: the fills of a window this size need no more.
    pool->setMaxThreadCount(1);
    auto started = std::make_shared<QSemaphore>();
    pool->start([started] { started->release(); });
    if (!started->tryAcquire(1, StartMilliseconds)) {
        sayNoThread("it did not start");
    }
}

}  // namespace divavadi
