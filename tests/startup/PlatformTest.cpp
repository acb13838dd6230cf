// The platform the game asks Qt for, from the environment and the command line, and the arguments Qt leaves.
#include "Platform.h"
#include "CommandLine.h"
#include "QtArguments.h"
#include "QtOptions.h"

#include <QGuiApplication>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Sets or unsets the three variables for one row, putting them back afterwards.
class Environment {
public:
    // An empty cell sets the variable to an empty string, while "-" removes it, so a row can tell
    // the two cases apart.
    Environment(const QByteArray& display, const QByteArray& wayland, const QByteArray& platform)
    {
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", wayland);
        set("QT_QPA_PLATFORM", platform);
    }
    // Copying is ruled out because each copy's destructor would write the saved values back a
    // second time, possibly over a later row's settings.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment()
    {
        // A null value stands for a variable that was unset before. One that was set but empty was
        // saved as a non-null empty array, so it comes back empty rather than unset.
        for (const auto& [name, value] : saved_) {
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
        }
    }

private:
    // "-" in a row means unset.
    void set(const char* name, const QByteArray& value)
    {
        // The old value has to be saved before the line below changes the variable, or the
        // destructor would restore the row's own value.
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        value == "-" ? qunsetenv(name) : qputenv(name, value);
    }
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

// Builds a writable argc and argv like those main() gets. The pointers lead into this object's own
// strings, so it has to outlive whatever reads them.
struct Arguments {
    explicit Arguments(const QStringList& list)
    {
        for (const QString& argument : list) {
            storage.push_back(argument.toStdString());
        }
        // The pointers are taken in a second loop because push_back can move the strings while
        // storage grows, which would leave pointers taken earlier dangling.
        for (std::string& argument : storage) {
            pointers.push_back(argument.data());
        }
        // As in main(), a null pointer follows the last argument. count() leaves it out: two
        // arguments make three pointers and a count of 2.
        pointers.push_back(nullptr);
    }
    int count() const { return static_cast<int>(pointers.size()) - 1; }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

// The command line read and the platform chosen for it, as start-up does.
struct Chosen {
    Chosen(int argc, char** argv)
        : commandLine(argc, argv),
          arguments(commandLine),
          displayGiven(divavadi::choosePlatform(commandLine, arguments))
    {
    }
    // Members are initialised in the order they are declared here, whatever the initialiser list
    // says. Both commandLine and arguments must be built before displayGiven, whose initialiser
    // passes them to choosePlatform().
    divavadi::CommandLine commandLine;
    divavadi::QtArguments arguments;
    bool displayGiven;
};

// Reads argc entries and no further, so the null after the last one is not covered and the tests
// check it separately.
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
    void splitsEveryQtOptionWithAValue_data();
    void splitsEveryQtOptionWithAValue();
    void givesBackWhatQtLeaves();
    void givesBackSplitOptionsWhole();
};

// The rows fix an order of choice: a platform named in QT_QPA_PLATFORM or on the command line is
// left as it is, then an X11 display gives xcb, then a Wayland one gives wayland. With none of
// these the arguments stay unchanged and no display counts as given.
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
    // Both displays are there and X11 wins.
    QTest::newRow("Wayland with XWayland")        << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("-") << game << x11 << true;
    QTest::newRow("Wayland alone")                << QByteArray("-") << QByteArray("wayland-0") << QByteArray("-") << game << wayland << true;
    QTest::newRow("nothing")                      << QByteArray("-") << QByteArray("-") << QByteArray("-") << game << game << false;
    // Empty variables count like unset ones: no platform is added and no display is given.
    QTest::newRow("all three empty")              << QByteArray("") << QByteArray("") << QByteArray("") << game << game << false;
    QTest::newRow("QT_QPA_PLATFORM honoured")     << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("wayland") << game << game << true;
    QTest::newRow("-platform honoured")           << QByteArray(":0") << QByteArray("wayland-0") << QByteArray("-")
        << QStringList{"divavadi", "-platform", "wayland"} << QStringList{"divavadi", "-platform", "wayland"} << true;
    // Naming a platform counts as a display given even with no display variable set. The option
    // and its value are separate here, so the two dashes stay.
    QTest::newRow("--platform, no display")       << QByteArray("-") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "--platform", "offscreen"} << QStringList{"divavadi", "--platform", "offscreen"} << true;
    // Without a value the option names no platform, so displayGiven is false, yet the argument is
    // still passed on untouched.
    QTest::newRow("-platform without a value")    << QByteArray("-") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "-platform"} << QStringList{"divavadi", "-platform"} << false;
    // -display names an X11 display, so it leads to xcb even though only WAYLAND_DISPLAY is set.
    QTest::newRow("-display, no DISPLAY")         << QByteArray("-") << QByteArray("wayland-0") << QByteArray("-")
        << QStringList{"divavadi", "-display", ":5"} << QStringList{"divavadi", "-platform", "xcb", "-display", ":5"} << true;
    QTest::newRow("--display, nothing else")      << QByteArray("-") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "--display", ":5"} << QStringList{"divavadi", "-platform", "xcb", "--display", ":5"} << true;
    QTest::newRow("other arguments kept")         << QByteArray(":0") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "-foo", "bar"} << QStringList{"divavadi", "-platform", "xcb", "-foo", "bar"} << true;
    // Qt reads "-display :5", never "-display=:5": the = forms are split before anything reads them.
    QTest::newRow("--display=, nothing else")     << QByteArray("-") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "--display=:5"} << QStringList{"divavadi", "-platform", "xcb", "-display", ":5"} << true;
    QTest::newRow("-platform= honoured")          << QByteArray(":0") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "-platform=wayland"} << QStringList{"divavadi", "-platform", "wayland"} << true;
    // Splitting also turns two dashes into one: --platform=offscreen reaches Qt as -platform and
    // offscreen.
    QTest::newRow("--platform=, no display")      << QByteArray("-") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "--platform=offscreen"} << QStringList{"divavadi", "-platform", "offscreen"} << true;
    QTest::newRow("split at the first =")         << QByteArray(":0") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "--title=a=b"} << QStringList{"divavadi", "-platform", "xcb", "-title", "a=b"} << true;
    // The empty value must stay as an argument of its own, or -style would take whatever follows
    // as its value.
    QTest::newRow("an empty value kept")          << QByteArray(":0") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "-style="} << QStringList{"divavadi", "-platform", "xcb", "-style", ""} << true;
    QTest::newRow("a flag's = left alone")        << QByteArray(":0") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "-reverse=1"} << QStringList{"divavadi", "-platform", "xcb", "-reverse=1"} << true;
    // None of the three is a Qt option with a value: --size is unknown, -displayx merely begins
    // like -display, and x=-display has no leading dash.
    QTest::newRow("other = forms left alone")     << QByteArray(":0") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "--size=5", "-displayx=1", "x=-display"}
        << QStringList{"divavadi", "-platform", "xcb", "--size=5", "-displayx=1", "x=-display"} << true;
    // The argument after -title is its value, so it is not split although it looks like an option
    // itself.
    QTest::newRow("a value that looks like one")  << QByteArray(":0") << QByteArray("-") << QByteArray("-")
        << QStringList{"divavadi", "-title", "-display=:7"}
        << QStringList{"divavadi", "-platform", "xcb", "-title", "-display=:7"} << true;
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

    // The variables must be set before Chosen picks the platform. QCOMPARE returns from the
    // function when it fails, and the destructor still restores them then.
    const Environment environment(display, wayland, platform);
    Arguments given(arguments);
    Chosen chosen(given.count(), given.pointers.data());
    QCOMPARE(chosen.displayGiven, displayGiven);
    QCOMPARE(listOf(chosen.arguments.argc(), chosen.arguments.argv()), forQt);
    QCOMPARE(chosen.arguments.argv()[chosen.arguments.argc()], nullptr);
}

void PlatformTest::splitsEveryQtOptionWithAValue_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QStringList>("forQt");
    for (const char* name : divavadi::QtOptionsWithValue) {
        for (const char* dashes : {"-", "--"}) {
            // The space in the value shows that the split is made at the = alone. For an option
            // called display, the "--" row gives "--display=v 1" and expects "-display" and "v 1".
            const QString given = QStringLiteral("%1%2=v 1").arg(QLatin1String(dashes), QLatin1String(name));
            QTest::newRow(qPrintable(given))
                << given << QStringList {"divavadi", QLatin1Char('-') + QLatin1String(name), "v 1"};
        }
    }
}

void PlatformTest::splitsEveryQtOptionWithAValue()
{
    QFETCH(QString, given);
    QFETCH(QStringList, forQt);
    // With QT_QPA_PLATFORM set no -platform pair is added, so the expected list holds just the
    // program name and the split option.
    const Environment environment("-", "-", "offscreen");
    Arguments arguments(QStringList {"divavadi", given});
    Chosen chosen(arguments.count(), arguments.pointers.data());
    QCOMPARE(listOf(chosen.arguments.argc(), chosen.arguments.argv()), forQt);
}

void PlatformTest::givesBackWhatQtLeaves()
{
    // Qt takes -platform and its value; the options of the X11 plugin stay with another platform.
    const Environment environment(":0", "-", "-");
    Arguments given(QStringList {"divavadi", "-platform", "offscreen", "-foo", "-display", ":9"});
    // A separate variable, since giveBack() is expected to lower it: six arguments go in and four
    // remain once -platform and its value are taken.
    int argc = given.count();
    Chosen chosen(argc, given.pointers.data());
    {
        // Qt keeps using the argc and argv it is given while the application lives, so chosen is
        // declared outside this block and outlives app.
        const QGuiApplication app(chosen.arguments.argc(), chosen.arguments.argv());
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        chosen.arguments.giveBack(argc, given.pointers.data());
        const QStringList left {"divavadi", "-foo", "-display", ":9"};
        QCOMPARE(listOf(argc, given.pointers.data()), left);
        // The pointer vector keeps its seven entries. The shorter list is written into its front,
        // and the null has to move up to index 4.
        QCOMPARE(given.pointers[argc], nullptr);
        QCOMPARE(QCoreApplication::arguments(), left);
    }
}

void PlatformTest::givesBackSplitOptionsWhole()
{
    // Another platform leaves the X11 plugin's -display: given back as it was typed, once.
    const Environment environment(":0", "-", "-");
    Arguments given(QStringList {"divavadi", "--platform=offscreen", "-display=:9", "-foo"});
    int argc = given.count();
    Chosen chosen(argc, given.pointers.data());
    {
        const QGuiApplication app(chosen.arguments.argc(), chosen.arguments.argv());
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        chosen.arguments.giveBack(argc, given.pointers.data());
        // Qt was handed -display and :9 as two arguments, but the caller gets the single
        // -display=:9 back, so four arguments become three.
        QCOMPARE(listOf(argc, given.pointers.data()), (QStringList {"divavadi", "-display=:9", "-foo"}));
        QCOMPARE(given.pointers[argc], nullptr);
    }
}

// No application object is made by this main(), which leaves each test free to create its own
// after setting the environment.
QTEST_APPLESS_MAIN(PlatformTest)
#include "PlatformTest.moc"
