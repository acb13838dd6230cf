// The platform the game asks Qt for, from the environment and the command line, and the arguments Qt leaves.
#include "Platform.h"

#include <QGuiApplication>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sets or unsets the three variables for one row, putting them back afterwards.
class Environment {
public:
    Environment(const QByteArray& display, const QByteArray& wayland, const QByteArray& platform)
    {
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", wayland);
        set("QT_QPA_PLATFORM", platform);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment()
    {
        for (const auto& [name, value] : saved_) {
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        }
    }

private:
    // "-" in a row means unset.
    void set(const char* name, const QByteArray& value)
    {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        value == "-" ? qunsetenv(name) : qputenv(name, value);
    }
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

struct Arguments {
    explicit Arguments(const QStringList& list)
    {
        for (const QString& argument : list) {
            storage.push_back(argument.toStdString());
        }
        for (std::string& argument : storage) {
            pointers.push_back(argument.data());
        }
        pointers.push_back(nullptr);
    }
    int count() const { return static_cast<int>(pointers.size()) - 1; }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

QStringList listOf(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i) {
        list << QString::fromLocal8Bit(argv[i]);
    }
    return list;
}

}  // namespace

class PlatformTest : public QObject {
    Q_OBJECT

private slots:
    void choosesFromTheDisplayGiven_data();
    void choosesFromTheDisplayGiven();
    void givesBackWhatQtLeaves();
};

void PlatformTest::choosesFromTheDisplayGiven_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("forQt");
    QTest::addColumn<bool>("displayGiven");

    const QStringList game {"divavadi"};
    const QStringList x11 {"divavadi", "-platform", "xcb"};
    const QStringList wayland {"divavadi", "-platform", "wayland"};
    // clang-format off
    // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM ("-": unset), the command line, what Qt gets, a display given
    QTest::newRow("X11")                          << QByteArray(":0") << QByteArray("-") << QByteArray("-") << game << x11 << true;
    QTest::newRow("Wayland with XWayland")        << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("-") << game << x11 << true;
    QTest::newRow("Wayland alone")                << QByteArray("-") << QByteArray("wayland-0") << QByteArray("-") << game << wayland << true;
    QTest::newRow("nothing")                      << QByteArray("-") << QByteArray("-") << QByteArray("-") << game << game << false;
    QTest::newRow("all three empty")              << QByteArray("") << QByteArray("") << QByteArray("") << game << game << false;
    QTest::newRow("QT_QPA_PLATFORM honoured")     << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("wayland") << game << game << true;
    QTest::newRow("-platform honoured")           << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("-")
        << QStringList{"divavadi", "-platform", "wayland"} << QStringList{"divavadi", "-platform", "wayland"} << true;
    QTest::newRow("--platform, no display")       << QByteArray("-") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "--platform", "offscreen"} << QStringList{"divavadi", "--platform", "offscreen"} << true;
    QTest::newRow("-platform without a value")    << QByteArray("-") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "-platform"} << QStringList{"divavadi", "-platform"} << false;
    QTest::newRow("-display, no DISPLAY")         << QByteArray("-") << QByteArray("wayland-0") << QByteArray("-")
        << QStringList{"divavadi", "-display", ":5"} << QStringList{"divavadi", "-platform", "xcb", "-display", ":5"} << true;
    QTest::newRow("--display, nothing else")      << QByteArray("-") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "--display", ":5"} << QStringList{"divavadi", "-platform", "xcb", "--display", ":5"} << true;
    QTest::newRow("other arguments kept")         << QByteArray(":0") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "-foo", "bar"} << QStringList{"divavadi", "-platform", "xcb", "-foo", "bar"} << true;
    // clang-format on
}

void PlatformTest::choosesFromTheDisplayGiven()
{
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, platform);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, forQt);
    QFETCH(bool, displayGiven);

    const Environment environment(display, wayland, platform);
    Arguments given(arguments);
    divavadi::PlatformArguments chosen(given.count(), given.pointers.data());
    QCOMPARE(chosen.displayGiven(), displayGiven);
    QCOMPARE(listOf(chosen.argc(), chosen.argv()), forQt);
    QCOMPARE(chosen.argv()[chosen.argc()], nullptr);
}

void PlatformTest::givesBackWhatQtLeaves()
{
    // Qt takes -platform and its value; the options of the X11 plugin stay with another platform.
    const Environment environment(":0", "-", "-");
    Arguments given(QStringList {"divavadi", "-platform", "offscreen", "-foo", "-display", ":9"});
    int argc = given.count();
    divavadi::PlatformArguments chosen(argc, given.pointers.data());
    {
        const QGuiApplication app(chosen.argc(), chosen.argv());
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        chosen.giveBack(argc, given.pointers.data());
        const QStringList left {"divavadi", "-foo", "-display", ":9"};
        QCOMPARE(listOf(argc, given.pointers.data()), left);
        QCOMPARE(given.pointers[argc], nullptr);
        QCOMPARE(QCoreApplication::arguments(), left);
    }
}

QTEST_APPLESS_MAIN(PlatformTest)
#include "PlatformTest.moc"
