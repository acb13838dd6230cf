// The drawing thread's settings: one pool thread through large fills, and a stack small enough for a tight
// data limit.
#include "DrawingThread.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace divavadi;

namespace {

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Kilobytes of the process's data segment and private mappings, which RLIMIT_DATA counts.
long dataKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmData:")) {
            return line.mid(7).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// Fills that Qt's raster engine splits into tasks for its pool, into an image made beforehand: each
// runs in full, and the image shows it.
bool fillLargeAreas(QImage& image)
{
    const QColor first(10, 200, 30);
    const QColor second(200, 20, 20, 128);
    for (int round = 0; round < 8; ++round) {
        image.fill(first);
        QPainter painter(&image);
        painter.fillRect(image.rect(), second);
    }
    const QRgb corner = image.pixel(0, 0);
    return image.pixel(image.width() - 1, image.height() - 1) == corner && qGreen(corner) < first.green()
        && qRed(corner) > first.red();
}

// A conversion, which Qt splits too.
bool convertLargeImage(const QImage& image)
{
    const QImage converted = image.convertToFormat(QImage::Format_RGB16);
    return !converted.isNull()
        && converted.pixel(image.width() - 1, image.height() - 1) == converted.pixel(0, 0);
}

// The scenarios run in a process of their own, started afresh from this program: a forked child
// would inherit the stacks of the test runner's threads, which the C library then hands to new threads.
constexpr const char* ChildOption = "--scenario=";

// Its exit code, 0 when the scenario held, or -1 when it died.
int inChild(const char* scenario)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const QByteArray option = QByteArray(ChildOption) + scenario;
        execl("/proc/self/exe", "DrawingThreadTest", option.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pool would otherwise start a thread per CPU during a large fill, each a stack and a process slot
// more, and under a limit one of them fails to start and its task is lost.
bool largeFillsTakeNoThreadBeyondTheKeptOne()
{
    QImage image(1500, 1500, QImage::Format_ARGB32_Premultiplied);
    const int before = threadCount();
    switchOffQtsDrawingPool();
    if (!keepOneDrawingThread()) {
        return false;
    }
    const int kept = threadCount();
    const bool drawn = fillLargeAreas(image) && convertLargeImage(image);
    const int after = threadCount();
    std::fprintf(
        stderr, "threads: %d before, %d with the kept one, %d after the fills\n", before, kept, after);
    return drawn && kept <= before + 1 && after == kept;
}

// Less room than a thread of the C library's default stack (8 MB) takes, more than the drawing thread needs.
bool drawingThreadStartsUnderATightDataLimit()
{
    QImage image(1500, 1500, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const long data = dataKilobytes();
    const rlim_t limit = rlim_t(data + 2048) * 1024;
    const rlimit tight {limit, limit};
    if (data < 0 || setrlimit(RLIMIT_DATA, &tight) != 0) {
        std::fprintf(stderr, "the data limit could not be set\n");
        return false;
    }
    switchOffQtsDrawingPool();
    return keepOneDrawingThread() && fillLargeAreas(image);
}

}  // namespace

class DrawingThreadTest : public QObject {
    Q_OBJECT

private slots:
    void largeFillsTakeNoThreadBeyondTheKeptOne() { QCOMPARE(inChild("fills"), 0); }
    void drawingThreadStartsUnderATightDataLimit()
    {
#ifdef __SANITIZE_ADDRESS__
        // GCC 14's AddressSanitizer takes its fake stacks from the same data limit, which they do not fit.
        QSKIP("AddressSanitizer takes its own stacks from the data limit");
#endif
        QCOMPARE(inChild("data-limit"), 0);
    }
};

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strncmp(argv[1], ChildOption, std::strlen(ChildOption)) == 0) {
        const char* scenario = argv[1] + std::strlen(ChildOption);
        if (std::strcmp(scenario, "fills") == 0) {
            return largeFillsTakeNoThreadBeyondTheKeptOne() ? 0 : 1;
        }
        return drawingThreadStartsUnderATightDataLimit() ? 0 : 1;
    }
    DrawingThreadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DrawingThreadTest.moc"
