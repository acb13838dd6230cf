// The command line as the one reader takes it: what is asked for, what is refused and how it is quoted,
// the values it carries, and the words it gives Qt.
#include "CommandLine.h"
#include "QtOptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include <string>
#include <vector>

namespace {

// Stands in for main's argc and argv: storage owns the text and pointers lead into it. It has to
// outlive the reader given those pointers and is built in place, as a copy's pointers would still
// lead into the original.
struct Arguments {
    explicit Arguments(const QByteArrayList& list)
    {
        // The program's own name comes first, as in argv, so the arguments of a row count from 1.
        storage.emplace_back("divavadi");
        for (const QByteArray& argument : list) {
            storage.push_back(argument.toStdString());
        }
        // The pointers are taken only when storage is complete: as the vector grows it moves its
        // strings, and a short string's characters move with it.
        for (std::string& argument : storage) {
            pointers.push_back(argument.data());
        }
        // argv ends in a null pointer by the C standard, and count() leaves it out: with no
        // arguments there are two pointers and the count is 1.
        pointers.push_back(nullptr);
    }
    int count() const { return static_cast<int>(pointers.size()) - 1; }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

using Request = divavadi::CommandLine::Request;

// Flattens the words meant for Qt into a list that QCOMPARE can show. When origins is given it
// gets one number for each word, in step with the list returned.
QByteArrayList wordsForQt(const divavadi::CommandLine& commandLine, QList<int>* origins = nullptr)
{
    QByteArrayList words;
    for (const divavadi::QtWord& word : commandLine.forQt()) {
        words << QByteArray(word.text);
        if (origins != nullptr) {
            *origins << word.origin;
        }
    }
    return words;
}

}  // namespace

// Lets the request column hold the enum as a metatype, for addColumn and QFETCH.
Q_DECLARE_METATYPE(divavadi::CommandLine::Request)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void answersOrRefuses_data();
    void answersOrRefuses();
    void quotesWhatWasTyped_data();
    void quotesWhatWasTyped();
    void carriesTheLastValue();
    void carriesAGameOptionsValueIntoTheGame();
    void givesQtTheFormsItReads_data();
    void givesQtTheFormsItReads();
    void refusesAFileQtCannotRead();
};

// Where the request is not Refused the third column is left empty and is not compared.
void CommandLineTest::answersOrRefuses_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("refusal");

    // clang-format off
    QTest::newRow("nothing")                        << QByteArrayList{} << Request::Play << QByteArray();
    // A value may follow as the next word or after "=", with one dash or two; -reverse takes none.
    QTest::newRow("Qt's options, both spellings")   << QByteArrayList{"-style", "fusion", "--platform=offscreen", "-reverse"} << Request::Play << QByteArray();
    // The mark ends the options, and with nothing after it there is no argument to refuse.
    QTest::newRow("-- alone")                       << QByteArrayList{"--"} << Request::Play << QByteArray();
    QTest::newRow("-help")                          << QByteArrayList{"-help"} << Request::Help << QByteArray();
    QTest::newRow("--h")                            << QByteArrayList{"--h"} << Request::Help << QByteArray();
    // Help wins over version whatever their order.
    QTest::newRow("help before version")            << QByteArrayList{"-v", "-h"} << Request::Help << QByteArray();
    // "x" is used up as the value of -style, so it is no stray argument and version is still
    // reached.
    QTest::newRow("-version after Qt's")            << QByteArrayList{"-style", "x", "-version"} << Request::Version << QByteArray();
    // An unknown option and a value fault outrank help; help outranks the other faults.
    QTest::newRow("unknown before help")            << QByteArrayList{"--help", "--nonesuch"} << Request::Refused << QByteArray("unknown option '--nonesuch'");
    QTest::newRow("unknown before a missing value") << QByteArrayList{"--nonesuch", "-style"} << Request::Refused << QByteArray("unknown option '--nonesuch'");
    // Faults are ranked by kind before place: the value after -reverse comes first, but the
    // unknown option is the one reported.
    QTest::newRow("an unknown option wins though later") << QByteArrayList{"-reverse=1", "-x"} << Request::Refused << QByteArray("unknown option '-x'");
    QTest::newRow("a value fault before help")      << QByteArrayList{"-h", "-reverse=1"} << Request::Refused << QByteArray("unexpected value after '-reverse'");
    // An "=" with nothing after it still counts as a value given to an option that takes none. The
    // refusal quotes the option without the "=".
    QTest::newRow("--help=")                        << QByteArrayList{"--help="} << Request::Refused << QByteArray("unexpected value after '--help'");
    // An empty value for an option that does take one ranks below help, unlike the unexpected
    // value in the row above.
    QTest::newRow("help before an empty value")     << QByteArrayList{"-style=", "-h"} << Request::Help << QByteArray();
    QTest::newRow("help before an argument")        << QByteArrayList{"board.txt", "--version"} << Request::Version << QByteArray();
    // The argument comes first here and still loses. With the rows above, the ranking is: unknown
    // option, unexpected value, help, empty value, stray argument.
    QTest::newRow("an empty value before an argument") << QByteArrayList{"board.txt", "--style="} << Request::Refused << QByteArray("empty value after '--style'");
    QTest::newRow("the first of two arguments")     << QByteArrayList{"a", "b"} << Request::Refused << QByteArray("unexpected argument 'a'");
    // An option that takes a value takes the next word even if it looks like an option, so help is
    // not asked for and the game plays.
    QTest::newRow("a value taken whatever it is")   << QByteArrayList{"-style", "--help"} << Request::Play << QByteArray();
    // After the mark every word is an argument, even one spelled as an option.
    QTest::newRow("after --, no option")            << QByteArrayList{"--", "--help"} << Request::Refused << QByteArray("unexpected argument '--help'");
    QTest::newRow("- is an argument")               << QByteArrayList{"-"} << Request::Refused << QByteArray("unexpected argument '-'");
    // An empty word is refused like any other argument and is not skipped.
    QTest::newRow("an empty argument")              << QByteArrayList{""} << Request::Refused << QByteArray("unexpected argument ''");
    // At most two dashes introduce an option; the third belongs to the name, and no option is
    // called "-help".
    QTest::newRow("three dashes")                   << QByteArrayList{"---help"} << Request::Refused << QByteArray("unknown option '---help'");
#ifdef Q_OS_WIN
    QTest::newRow("/? is help on Windows")          << QByteArrayList{"/?"} << Request::Help << QByteArray();
    QTest::newRow("-display is X11's")              << QByteArrayList{"-display", ":0"} << Request::Refused << QByteArray("unknown option '-display'");
#else
    QTest::newRow("/? is a file name elsewhere")    << QByteArrayList{"/?"} << Request::Refused << QByteArray("unexpected argument '/?'");
    // Only the last -visual has to be a number: "abc" is overridden and raises no complaint.
    QTest::newRow("the last -visual is read")       << QByteArrayList{"-visual", "abc", "--visual=0x21"} << Request::Play << QByteArray();
    // A good value given earlier does not help when the last one is bad: "g" is no hexadecimal
    // digit. The option is quoted as it was typed the second time.
    QTest::newRow("a -visual that is no number")    << QByteArrayList{"--visual=0x21", "-visual", "0x2g"} << Request::Refused
        << QByteArray("'-visual' takes a visual id, such as 0x21, not '0x2g'");
#endif
    // clang-format on
}

void CommandLineTest::answersOrRefuses()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(Request, request);
    QFETCH(QByteArray, refusal);
    Arguments given(arguments);
    const divavadi::CommandLine commandLine(given.count(), given.pointers.data());
    QCOMPARE(commandLine.request(), request);
    // The refusal is compared only when there is one to expect.
    if (request == Request::Refused) {
        QCOMPARE(commandLine.refusal(), refusal);
    }
}

// The table gives the bytes typed and the text shown in quotes. Controls and unseen characters
// become escapes, while printable ones stay as they are.
void CommandLineTest::quotesWhatWasTyped_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::addColumn<QByteArray>("quoted");

    // clang-format off
    QTest::newRow("controls")                      << QByteArray("a\nb\tc\rd\x01\x7f") << QByteArray(R"('a\nb\tc\rd\x01\x7f')");
#ifndef Q_OS_WIN
    // On Windows the arguments come in the ANSI code page, which has none of these.
    QTest::newRow("letters of any script")         << QByteArray("ёж→é") << QByteArray("'ёж→é'");
    // The bytes c2 9b decode to U+009B, written with four digits. The literal is split before "b"
    // because a \x escape would otherwise take the letter as another hexadecimal digit.
    QTest::newRow("C1 control")                    << QByteArray("a\xc2\x9b" "b") << QByteArray(R"('a\u009bb')");
    // e2 80 ae is U+202E, which draws the text after it backwards in a terminal. It is escaped so
    // that the message reads as it was typed.
    QTest::newRow("right-to-left override")        << QByteArray("a\xe2\x80\xae" "b") << QByteArray(R"('a\u202eb')");
    QTest::newRow("first strong isolate")          << QByteArray("a\xe2\x81\xa8" "b") << QByteArray(R"('a\u2068b')");
    QTest::newRow("paragraph separator")           << QByteArray("a\xe2\x80\xa9" "b") << QByteArray(R"('a\u2029b')");
    QTest::newRow("zero width joiner")             << QByteArray("a\xe2\x80\x8d" "b") << QByteArray(R"('a\u200db')");
    // f3 a0 80 81 is U+E0001, too large for four digits, so it takes \U with eight.
    QTest::newRow("a tag beyond 16 bits")          << QByteArray("a\xf3\xa0\x80\x81") << QByteArray(R"('a\U000e0001')");
    // The number of bytes is not what decides: U+1F642 also takes four and is kept because it can
    // be seen.
    QTest::newRow("an emoji, 4 bytes, kept")       << QByteArray("\xf0\x9f\x99\x82") << QByteArray("'\xf0\x9f\x99\x82'");
    // Bytes no UTF-8 decoder may take, each shown as given, and what follows them read anew.
    QTest::newRow("a lone continuation byte")      << QByteArray("a\x80" "b") << QByteArray(R"('a\x80b')");
    // Decoded carelessly, c0 af gives 0x2f, a slash. UTF-8 allows only the shortest form, so both
    // bytes are shown raw, as are the three bytes for the same slash in the next row.
    QTest::newRow("an overlong slash")             << QByteArray("\xc0\xaf") << QByteArray(R"('\xc0\xaf')");
    QTest::newRow("an overlong three bytes")       << QByteArray("\xe0\x80\xaf") << QByteArray(R"('\xe0\x80\xaf')");
    // ed a0 80 would be U+D800, half of a UTF-16 pair and no character by itself.
    QTest::newRow("a surrogate")                   << QByteArray("\xed\xa0\x80") << QByteArray(R"('\xed\xa0\x80')");
    // The lead byte f4 is allowed, but followed by 90 it makes 0x110000, one past the last code
    // point.
    QTest::newRow("beyond U+10FFFF")               << QByteArray("\xf4\x90\x80\x80") << QByteArray(R"('\xf4\x90\x80\x80')");
    // e2 announces three bytes and only two are there. The "b" is no continuation byte, so it is
    // kept as a letter and not swallowed with them.
    QTest::newRow("cut short, then a letter")      << QByteArray("\xe2\x80" "b") << QByteArray(R"('\xe2\x80b')");
    // The sequence lacks its last byte where the argument ends, so the decoder has to stop at the
    // end and show what it has.
    QTest::newRow("cut short at the end")          << QByteArray("a\xf0\x9f\x99") << QByteArray(R"('a\xf0\x9f\x99')");
    // ff occurs nowhere in UTF-8. Decoding starts again at the very next byte, so the override is
    // still recognised and shown as one character, not as three raw bytes.
    QTest::newRow("an override after a bad byte")  << QByteArray("\xff\xe2\x80\xae") << QByteArray(R"('\xff\u202e')");
#endif
    // clang-format on
}

void CommandLineTest::quotesWhatWasTyped()
{
    QFETCH(QByteArray, argument);
    QFETCH(QByteArray, quoted);
    // A lone word without a dash is refused as a stray argument, and that refusal carries the
    // quoted text: the shortest way to the quoting.
    Arguments given({argument});
    const divavadi::CommandLine commandLine(given.count(), given.pointers.data());
    QCOMPARE(commandLine.refusal(), "unexpected argument " + quoted);
}

void CommandLineTest::carriesTheLastValue()
{
    Arguments given({"-style", "windows", "--style=fusion", "-reverse"});
    const divavadi::CommandLine commandLine(given.count(), given.pointers.data());
    // The later value wins, though the two are spelled differently. The option is asked for by its
    // name without dashes.
    QCOMPARE(commandLine.value("style"), QByteArray("fusion"));
    QVERIFY(commandLine.isSet("reverse"));
    // A flag that was given has no value, and so looks to value() like an option that was not
    // given, such as platform below. Only isSet() tells them apart.
    QCOMPARE(commandLine.value("reverse"), std::nullopt);
    QVERIFY(!commandLine.isSet("platform"));
    QCOMPARE(commandLine.value("platform"), std::nullopt);
}

void CommandLineTest::carriesAGameOptionsValueIntoTheGame()
{
    // A game with an option of its own that takes a value: read in both spellings, kept from Qt.
    const std::vector<divavadi::GameOption> options {{"help", "h", false}, {"level", "l", true}};
    // The long name and the short one are the same option, so --l=3 comes after and replaces
    // -level 2.
    Arguments given({"-level", "2", "-style=fusion", "--l=3"});
    const divavadi::CommandLine commandLine(given.count(), given.pointers.data(), options);
    QCOMPARE(commandLine.request(), Request::Play);
    QCOMPARE(commandLine.value("level"), QByteArray("3"));
    // The game's options are left out together with their values: neither "2" nor "3" reaches Qt.
    // The style does, split into the two words Qt reads.
    QCOMPARE(wordsForQt(commandLine), (QByteArrayList {"divavadi", "-style", "fusion"}));

    // The option is the last word, so there is nothing to take as its value. The refusal quotes it
    // with the dashes typed.
    Arguments missing({"--level"});
    const divavadi::CommandLine refused(missing.count(), missing.pointers.data(), options);
    QCOMPARE(refused.refusal(), QByteArray("missing value after '--level'"));
}

// The origins are places in argv, with the program's name at 0. A word split in two gives its
// place twice.
void CommandLineTest::givesQtTheFormsItReads_data()
{
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArrayList>("forQt");
    QTest::addColumn<QList<int>>("origins");

    // clang-format off
    QTest::newRow("-name=value split")              << QByteArrayList{"-qwindowgeometry=+0+0"}
        << QByteArrayList{"divavadi", "-qwindowgeometry", "+0+0"} << QList<int>{0, 1, 1};
    // --platform=offscreen is argument 1 and yields two words, both of origin 1; -style and x are
    // 2 and 3. Only the split form loses its second dash.
    QTest::newRow("--name=value split, one dash")   << QByteArrayList{"--platform=offscreen", "-style", "x"}
        << QByteArrayList{"divavadi", "-platform", "offscreen", "-style", "x"} << QList<int>{0, 1, 1, 2, 3};
    // The value stands in a word of its own, so its "=" is not a place to split.
    QTest::newRow("two words kept as typed")        << QByteArrayList{"--qwindowtitle", "a=b"}
        << QByteArrayList{"divavadi", "--qwindowtitle", "a=b"} << QList<int>{0, 1, 2};
    // --help at 1 and -v at 3 are dropped, while the origins keep counting in the line as typed:
    // both words from -style=x say 2.
    QTest::newRow("the game's own options kept from Qt") << QByteArrayList{"--help", "-style=x", "-v"}
        << QByteArrayList{"divavadi", "-style", "x"} << QList<int>{0, 2, 2};
    // What the reader refuses is still handed on unchanged, and after the mark even -style=x is
    // left whole.
    QTest::newRow("others as given")                << QByteArrayList{"--size=5", "-reverse=1", "--", "-style=x"}
        << QByteArrayList{"divavadi", "--size=5", "-reverse=1", "--", "-style=x"} << QList<int>{0, 1, 2, 3, 4};
    // clang-format on
}

void CommandLineTest::givesQtTheFormsItReads()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArrayList, forQt);
    QFETCH(QList<int>, origins);
    Arguments given(arguments);
    const divavadi::CommandLine commandLine(given.count(), given.pointers.data());
    QList<int> from;
    // The call fills the list of origins while it returns the words, so it has to come before the
    // next comparison.
    QCOMPARE(wordsForQt(commandLine, &from), forQt);
    QCOMPARE(from, origins);
}

void CommandLineTest::refusesAFileQtCannotRead()
{
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Gives a path as the bytes a command line would carry, so that it can serve both as an
    // argument and as part of the expected refusal.
    const auto path
        = [&folder](const char* name) { return QFile::encodeName(folder.filePath(QLatin1String(name))); };
    // A file of exactly the most bytes, one of a byte more (sparse: no disk is written), a folder.
    const auto sized = [&path](const char* name, long long bytes) {
        QFile file(QString::fromLocal8Bit(path(name)));
        return file.open(QIODevice::WriteOnly) && file.resize(bytes);
    };
    // The limit is inclusive for both kinds of file: one of exactly the most bytes is taken, and
    // one byte more is refused.
    QVERIFY(sized("sheet.qss", divavadi::MostStyleSheetBytes));
    QVERIFY(sized("big.qss", divavadi::MostStyleSheetBytes + 1));
    QVERIFY(sized("icon.png", divavadi::MostIconBytes));
    QVERIFY(sized("big.png", divavadi::MostIconBytes + 1));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
#ifdef Q_OS_WIN
    const QByteArray icon("-qwindowicon");
#else
    const QByteArray icon("-icon");
    // Opening a pipe that nobody writes to blocks. The reader has to tell its kind without opening
    // it, or this test would hang.
    QCOMPARE(mkfifo(path("pipe").constData(), 0600), 0);
    // A symbolic link, which QFile::link makes only off Windows; there it would write a shortcut
    // file.
    QVERIFY(QFile::link(QString::fromLocal8Bit(path("sheet.qss")), QString::fromLocal8Bit(path("link.qss"))));
#endif

    struct Case {
        const char* label;
        QByteArrayList arguments;
        QByteArray refusal;  // empty: the game starts, or answers
        // Works out the request for a case that names none: an empty refusal means Play, any other
        // Refused. Members are initialised in the order declared, so refusal has to stay above
        // request. The help case gives its own, having no refusal and yet not playing.
        Request request = refusal.isEmpty() ? Request::Play : Request::Refused;
    };
    const QByteArray sheetMost = QByteArray::number(divavadi::MostStyleSheetBytes);
    const QByteArray iconMost = QByteArray::number(divavadi::MostIconBytes);
    // Each file named is checked, even one a later option overrides, unlike -visual, where only
    // the last counts. A link is judged by the file it leads to. The device shows why the kind is
    // checked besides the size: /dev/zero reports no length and never ends. Help still comes
    // before a fault in a file.
    const std::vector<Case> cases {
        {"a style sheet of the most bytes", {"-stylesheet", path("sheet.qss")}, {}},
        {"an icon of the most bytes", {icon, path("icon.png")}, {}},
        {"a byte more", {"--stylesheet=" + path("big.qss")},
            "'--stylesheet' names '" + path("big.qss") + "', of "
                + QByteArray::number(divavadi::MostStyleSheetBytes + 1) + " bytes: such a file has at most "
                + sheetMost},
        {"an icon a byte more", {icon, path("big.png")},
            "'" + icon + "' names '" + path("big.png") + "', of "
                + QByteArray::number(divavadi::MostIconBytes + 1) + " bytes: such a file has at most "
                + iconMost},
        {"a folder", {"-qwindowicon", path("folder")},
            "'-qwindowicon' names '" + path("folder") + "', which is no regular file"},
        {"not there", {"-stylesheet", path("none.qss")},
            "'-stylesheet' names '" + path("none.qss") + "', which is not there"},
        {"an earlier one too", {"-stylesheet", path("folder"), "-stylesheet", path("sheet.qss")},
            "'-stylesheet' names '" + path("folder") + "', which is no regular file"},
        {"help answers first", {"-stylesheet", path("folder"), "--help"}, {}, Request::Help},
#ifndef Q_OS_WIN
        {"a pipe", {"-stylesheet", path("pipe")},
            "'-stylesheet' names '" + path("pipe") + "', which is no regular file"},
        {"a pipe as the icon", {"-icon=" + path("pipe")},
            "'-icon' names '" + path("pipe") + "', which is no regular file"},
        {"a device", {"-stylesheet", "/dev/zero"},
            "'-stylesheet' names '/dev/zero', which is no regular file"},
        {"a link to a file", {"-stylesheet", path("link.qss")}, {}},
#endif
    };
    for (const Case& testCase : cases) {
        Arguments given(testCase.arguments);
        const divavadi::CommandLine commandLine(given.count(), given.pointers.data());
        // The cases share one test function, so the label is put into the message to tell which of
        // them failed.
        const QString said = QStringLiteral("%1: %2").arg(
            QLatin1String(testCase.label), QString::fromUtf8(commandLine.refusal()));
        QVERIFY2(commandLine.request() == testCase.request, qPrintable(said));
        if (testCase.request == Request::Refused) {
            QVERIFY2(commandLine.refusal() == testCase.refusal, qPrintable(said));
        }
    }
}

// No application object is made, so the reader is exercised here as it runs before one exists.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
