// The environment's locale made UTF-8 before Qt sets it: what the C library then sets, and what is kept.
#include "Locale.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <langinfo.h>
#include <strings.h>

namespace {

// cleanup() pairs these names with the saved values by position, so both have to keep one order.
const char* const Variables[] = {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"};

// "-" in a row means unset.
void setVariable(const char* name, const QByteArray& value)
{
    // The mark keeps "unset" apart from "set to nothing", which an empty value would mean. It has
    // to serve both ways: init() writes it and cleanup() reads it back through here.
    if (value == "-") {
        qunsetenv(name);
    } else {
        qputenv(name, value);
    }
}

}  // namespace

// The environment and the C locale belong to the whole process, so each row would leak into the
// next. QTest calls init() before and cleanup() after each run of a test, once for every row.
class CharacterSetTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setsUtf8FromTheEnvironment_data();
    void setsUtf8FromTheEnvironment();
    void keepsTheLanguageInUtf8();

private:
    QByteArray locale_;
    QList<QByteArray> environment_;
};

void CharacterSetTest::init()
{
    // With a null pointer setlocale only reports. Its string may be overwritten by a later call,
    // so it is copied into a QByteArray.
    locale_ = std::setlocale(LC_ALL, nullptr);
    // The list starts afresh for each row; entries left from an earlier one would carry
    // cleanup()'s index past the end of Variables.
    environment_.clear();
    for (const char* name : Variables) {
        environment_ << (qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray("-"));
    }
}

void CharacterSetTest::cleanup()
{
    for (int i = 0; i < environment_.size(); ++i) {
        setVariable(Variables[i], environment_[i]);
    }
    std::setlocale(LC_ALL, locale_.constData());
}

// The first four columns are the environment a row starts from, and the last two the locales that
// setlocale must then report for characters and for messages.
void CharacterSetTest::setsUtf8FromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("all");
    QTest::addColumn<QByteArray>("ctype");
    QTest::addColumn<QByteArray>("messages");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QByteArray>("characterType");
    QTest::addColumn<QByteArray>("messagesSet");

    // xx_YY names a locale no system has. Only C.UTF-8 is taken as installed.
    // clang-format off
    //                                                   LC_ALL                  LC_CTYPE       LC_MESSAGES               LANG                         then LC_CTYPE           LC_MESSAGES
    QTest::newRow("none set (a bare container)")      << QByteArray("-")       << QByteArray("-") << QByteArray("-")        << QByteArray("-")            << QByteArray("C.UTF-8") << QByteArray("C");
    QTest::newRow("LC_ALL=C")                         << QByteArray("C")       << QByteArray("-") << QByteArray("-")        << QByteArray("-")            << QByteArray("C.UTF-8") << QByteArray("C");
    // LC_ALL outranks the rest, so the messages were in C before. They have to stay so, and not
    // turn to LANG's locale, while the characters become UTF-8.
    QTest::newRow("LC_ALL=C over a UTF-8 LANG")       << QByteArray("C")       << QByteArray("-") << QByteArray("-")        << QByteArray("C.UTF-8")      << QByteArray("C.UTF-8") << QByteArray("C");
    QTest::newRow("LANG=POSIX")                       << QByteArray("-")       << QByteArray("-") << QByteArray("-")        << QByteArray("POSIX")        << QByteArray("C.UTF-8") << QByteArray("C");
    // LC_CTYPE overrides LANG for characters alone, so the messages keep following LANG.
    QTest::newRow("LC_CTYPE=C under LANG=C.UTF-8")    << QByteArray("-")       << QByteArray("C") << QByteArray("-")        << QByteArray("C.UTF-8")      << QByteArray("C.UTF-8") << QByteArray("C.UTF-8");
    QTest::newRow("a locale not installed")           << QByteArray("-")       << QByteArray("-") << QByteArray("-")        << QByteArray("xx_YY.KOI8-R") << QByteArray("C.UTF-8") << QByteArray("C");
    QTest::newRow("LC_ALL not installed")             << QByteArray("xx_YY")   << QByteArray("-") << QByteArray("-")        << QByteArray("C.UTF-8")      << QByteArray("C.UTF-8") << QByteArray("C");
    // The character set is good already, but one category that cannot be loaded makes the whole
    // setlocale(LC_ALL, "") fail, so this case needs mending as well.
    QTest::newRow("messages not installed, UTF-8")    << QByteArray("-")       << QByteArray("-") << QByteArray("xx_YY.UTF-8") << QByteArray("C.UTF-8")   << QByteArray("C.UTF-8") << QByteArray("C");
    QTest::newRow("LANG=C.UTF-8")                     << QByteArray("-")       << QByteArray("-") << QByteArray("-")        << QByteArray("C.UTF-8")      << QByteArray("C.UTF-8") << QByteArray("C.UTF-8");
    // LC_ALL is right and hides LANG=C, so nothing has to change.
    QTest::newRow("LC_ALL=C.UTF-8 over LANG=C")       << QByteArray("C.UTF-8") << QByteArray("-") << QByteArray("-")        << QByteArray("C")            << QByteArray("C.UTF-8") << QByteArray("C.UTF-8");
    // clang-format on
}

void CharacterSetTest::setsUtf8FromTheEnvironment()
{
    QFETCH(QByteArray, all);
    QFETCH(QByteArray, ctype);
    QFETCH(QByteArray, messages);
    QFETCH(QByteArray, lang);
    QFETCH(QByteArray, characterType);
    QFETCH(QByteArray, messagesSet);
    setVariable("LC_ALL", all);
    setVariable("LC_CTYPE", ctype);
    setVariable("LC_MESSAGES", messages);
    setVariable("LANG", lang);
    // The order counts: nl_langinfo reads the locale now in force, which is the environment's only
    // if setlocale succeeded. A missing category gives null and ends the test there.
    const bool alreadyRight
        = std::setlocale(LC_ALL, "") != nullptr && strcasecmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // The probe above has changed the locale, so C, in which every C program starts, is put back
    // before the call.
    std::setlocale(LC_ALL, "C");

    divavadi::useUtf8CharacterSet();

    // As Qt sets it: every category from the environment, at once.
    QVERIFY(std::setlocale(LC_ALL, "") != nullptr);
    // This asks the C library for the encoding it really uses; the next two lines check the names
    // of the locales.
    QCOMPARE(QByteArray(nl_langinfo(CODESET)), QByteArray("UTF-8"));
    QCOMPARE(QByteArray(std::setlocale(LC_CTYPE, nullptr)), characterType);
    QCOMPARE(QByteArray(std::setlocale(LC_MESSAGES, nullptr)), messagesSet);
    // Qt reads LANG itself for its own texts' language.
    QCOMPARE(qEnvironmentVariableIsSet("LANG") ? qgetenv("LANG") : QByteArray("-"), lang);
    // An environment that already gave UTF-8 must come through untouched, an unset variable
    // staying unset.
    if (alreadyRight) {
        QCOMPARE(qEnvironmentVariableIsSet("LC_CTYPE") ? qgetenv("LC_CTYPE") : QByteArray("-"), ctype);
        QCOMPARE(qEnvironmentVariableIsSet("LC_ALL") ? qgetenv("LC_ALL") : QByteArray("-"), all);
    }
}

// A locale whose character set or modifier is not installed keeps its language and country in UTF-8 where
// that is installed: ru_RU.UTF-8, built into the test's own folder (LOCPATH) as no system need have it.
void CharacterSetTest::keepsTheLanguageInUtf8()
{
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QProcess localedef;
    // The output is given as a path, so localedef writes the compiled locale into that folder and
    // not into the system's archive.
    localedef.start(QStringLiteral("localedef"),
        {QStringLiteral("-i"), QStringLiteral("ru_RU"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
            folder.filePath(QStringLiteral("ru_RU.UTF-8"))});
    // -1 waits without a limit. The wait is also false when localedef cannot be started, so a
    // missing program ends in the message below.
    const bool built = localedef.waitForFinished(-1) && localedef.exitCode() == 0;
    const QString why
        = QStringLiteral("localedef (the Debian package locales, a test package) could not build "
                         "ru_RU.UTF-8: %1");
    QVERIFY2(built, qPrintable(why.arg(QString::fromLocal8Bit(localedef.readAllStandardError()))));
    const QByteArray locpath = qgetenv("LOCPATH");
    // The C library looks for locales in LOCPATH first, so the one just built is found under its
    // folder's name.
    qputenv("LOCPATH", QFile::encodeName(folder.path()));
    // A modifier, another character set, both at once, and neither: each has to end as
    // ru_RU.UTF-8.
    for (const char* lang : {"ru_RU@euro", "ru_RU.KOI8-R", "ru_RU.ISO-8859-5@euro", "ru_RU"}) {
        // The three variables that outrank LANG are cleared, so that LANG alone decides.
        setVariable("LC_ALL", "-");
        setVariable("LC_CTYPE", "-");
        setVariable("LC_MESSAGES", "-");
        setVariable("LANG", lang);
        std::setlocale(LC_ALL, "C");
        divavadi::useUtf8CharacterSet();
        const bool set = std::setlocale(LC_ALL, "") != nullptr;
        // The name is copied before the next setlocale, which may overwrite the string returned.
        const QByteArray characterType = std::setlocale(LC_CTYPE, nullptr);
        std::setlocale(LC_ALL, "C");
        const QString got = QStringLiteral("LANG=%1: LC_CTYPE %2");
        QVERIFY2(set && characterType == "ru_RU.UTF-8",
            qPrintable(got.arg(QLatin1String(lang), QString::fromLatin1(characterType))));
    }
    locpath.isNull() ? qunsetenv("LOCPATH") : qputenv("LOCPATH", locpath);
}

// QProcess runs under the QCoreApplication made here. On Unix that object sets the locale from the
// environment itself, which is why the tests go back to C before each call.
QTEST_GUILESS_MAIN(CharacterSetTest)
#include "CharacterSetTest.moc"
