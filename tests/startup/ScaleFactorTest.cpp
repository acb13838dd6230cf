// Which scale settings (the desktop's DPI too) the game drops before Qt reads them, and each one's line.
#include "ScaleFactor.h"

#include <QTest>

namespace {

// "-" in a row means unset.
const char* valueOf(const QByteArray& cell) { return cell == "-" ? nullptr : cell.constData(); }

}  // namespace

// Table-driven checks of divavadi::unusableScaleSettings, which takes a global scale, per-screen
// factors, a font DPI and optionally the desktop's DPI, and returns the settings to drop. Qt Test
// runs each slot once per row of the _data slot that shares its name, so the two names must change
// together. The first pair compares which settings are dropped, the second the printed line, and
// the third adds the desktop's value and the screen names. Values travel as arguments from the
// table to the call, so the slots neither read nor change the process's environment and share no
// state.
class ScaleFactorTest : public QObject {
    Q_OBJECT

private slots:
    // The suffix _data is what ties a table to its slot; Qt Test calls it first and does not run
    // it as a test of its own.
    void dropsWhatCannotBeSeen_data();
    void dropsWhatCannotBeSeen();
    void namesTheSettingInOneLine_data();
    void namesTheSettingInOneLine();
    void guardsTheDesktopDpi_data();
    void guardsTheDesktopDpi();
};

// Rows run from values that must be kept, through single bad values, to pairs that are bad only
// once multiplied. The last column lists the dropped names in the order they are expected back:
// scale, screens, DPI.
void ScaleFactorTest::dropsWhatCannotBeSeen_data()
{
    // Columns come before the first row, and each row must stream its cells in this order and with
    // these exact types. The strings are also the names that QFETCH looks up.
    QTest::addColumn<QByteArray>("scale");
    QTest::addColumn<QByteArray>("screens");
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<QStringList>("dropped");

    const QStringList none;
    const QStringList scale {"QT_SCALE_FACTOR"};
    const QStringList screens {"QT_SCREEN_SCALE_FACTORS"};
    const QStringList dpi {"QT_FONT_DPI"};
    // clang-format off
    //                                      QT_SCALE_FACTOR   QT_SCREEN_SCALE_FACTORS      QT_FONT_DPI     dropped
    QTest::newRow("nothing set")         << QByteArray("-")   << QByteArray("-")          << QByteArray("-")   << none;
    // Set but empty differs from unset: these cells reach the call as pointers to an empty string,
    // not as null, and still nothing may be dropped.
    QTest::newRow("all empty")           << QByteArray("")    << QByteArray("")           << QByteArray("")    << none;
    // Both ends of the range are allowed: 0.5 as the global scale and 12 for a screen, whose
    // product is 6.
    QTest::newRow("the bounds")          << QByteArray("0.5") << QByteArray("12")         << QByteArray("-")   << none;
    // DPI counts relative to 96, so 48 / 96 = 0.5 is the lowest scale allowed, and 1152 / 96 = 12
    // in the next row the highest.
    QTest::newRow("the DPI bounds")      << QByteArray("-")   << QByteArray("-")          << QByteArray("48")  << none;
    QTest::newRow("the top DPI")         << QByteArray("-")   << QByteArray("-")          << QByteArray("1152") << none;
    QTest::newRow("spaces, as Qt reads") << QByteArray(" 2 ") << QByteArray("-")          << QByteArray(" 96 ") << none;
    // Hexadecimal 0x60 is 96, accepted for QT_FONT_DPI. The same text as the desktop's DPI is one
    // that Qt ignores, as a row of guardsTheDesktopDpi_data has it.
    QTest::newRow("a C integer DPI")     << QByteArray("-")   << QByteArray("-")          << QByteArray("0x60") << none;
    QTest::newRow("screens in order")    << QByteArray("-")   << QByteArray("1;2;1.5")    << QByteArray("-")   << none;
    QTest::newRow("screens by name")     << QByteArray("-")   << QByteArray("VNC-0=2;HDMI-1=0.75") << QByteArray("-") << none;
    // Empty entries are skipped rather than read as bad numbers, which leaves the single factor 2.
    QTest::newRow("empty entries")       << QByteArray("-")   << QByteArray(";2;;")       << QByteArray("-")   << none;
    // The factor follows the last equals sign: the name is "a=b" and the factor 2. A split at the
    // first one would leave "b=2", which is no number.
    QTest::newRow("= in a name")         << QByteArray("-")   << QByteArray("a=b=2")      << QByteArray("-")   << none;
    // Screens and DPI are each multiplied by the global scale, but not by each other: 2 * 6 = 12
    // and 2 * 576 / 96 = 12 both fit, while all three together would give 72.
    QTest::newRow("products in range")   << QByteArray("2")   << QByteArray("6")          << QByteArray("576") << none;

    QTest::newRow("scale 0")             << QByteArray("0")   << QByteArray("-")          << QByteArray("-")   << scale;
    QTest::newRow("scale 0.1")           << QByteArray("0.1") << QByteArray("-")          << QByteArray("-")   << scale;
    QTest::newRow("scale under 0.5")     << QByteArray("0.49") << QByteArray("-")         << QByteArray("-")   << scale;
    QTest::newRow("scale over 12")       << QByteArray("12.5") << QByteArray("-")         << QByteArray("-")   << scale;
    QTest::newRow("scale -1")            << QByteArray("-1")  << QByteArray("-")          << QByteArray("-")   << scale;
    // A nan compares false with both bounds, so a check that only asks whether a value is below
    // 0.5 or above 12 would let it through.
    QTest::newRow("scale nan")           << QByteArray("nan") << QByteArray("-")          << QByteArray("-")   << scale;
    QTest::newRow("scale inf")           << QByteArray("inf") << QByteArray("-")          << QByteArray("-")   << scale;
    QTest::newRow("scale 1e9")           << QByteArray("1e9") << QByteArray("-")          << QByteArray("-")   << scale;
    QTest::newRow("scale abc")           << QByteArray("abc") << QByteArray("-")          << QByteArray("-")   << scale;

    // One bad entry drops the whole setting, even beside usable ones: in "HDMI-1=2;DP-1=20" the 2
    // is fine, but 20 is over 12.
    for (const char* factors : {"inf", "1e-9", "1e9", "1e300", "0.001", "0.1", "13", "nan", "abc", "-2", "0",
             "screen=inf", "VNC-0=0.1", "inf;inf", "2;inf", "1;abc", "HDMI-1=2;DP-1=20"}) {
        // The value is part of the row's name, so a failure tells which one broke.
        QTest::newRow(qPrintable(QStringLiteral("screens %1").arg(QLatin1String(factors))))
            << QByteArray("-") << QByteArray(factors) << QByteArray("-") << screens;
    }
    // 47 and 1153 lie just outside the bounds. 96.5 and 1e3 would be in range as floating-point
    // numbers, but the DPI has to be written as a whole number.
    for (const char* resolution : {"100000", "47", "1153", "0", "-5", "abc", "96.5", "1e3"}) {
        QTest::newRow(qPrintable(QStringLiteral("DPI %1").arg(QLatin1String(resolution))))
            << QByteArray("-") << QByteArray("-") << QByteArray(resolution) << dpi;
    }

    // QT_SCALE_FACTOR multiplies every screen's factor, set or taken from the resolution.
    QTest::newRow("12 times 2")          << QByteArray("12")  << QByteArray("2")          << QByteArray("-")   << screens;
    // Each value is allowed alone, but 0.5 * 0.5 = 0.25 is too small. The screens' setting is the
    // one dropped, and the global scale stays.
    QTest::newRow("0.5 times 0.5")       << QByteArray("0.5") << QByteArray("0.5")        << QByteArray("-")   << screens;
    // 192 / 96 = 2, and 12 * 2 = 24 is over the limit; the DPI gives way, not the scale.
    QTest::newRow("12 times 192 DPI")    << QByteArray("12")  << QByteArray("-")          << QByteArray("192") << dpi;
    QTest::newRow("0.5 times 48 DPI")    << QByteArray("0.5") << QByteArray("-")          << QByteArray("48")  << dpi;
    // The products are 4 * 1 = 4 and 4 * 4 = 16. The second screen alone is enough to drop the
    // factors of both.
    QTest::newRow("one screen of two")   << QByteArray("4")   << QByteArray("1;4")        << QByteArray("-")   << screens;
    // A dropped global factor is no factor: the others stand alone.
    QTest::newRow("bad scale, big screen") << QByteArray("0") << QByteArray("12")         << QByteArray("1152") << scale;
    // Being dropped does not end the search: three bad values give three entries.
    QTest::newRow("all three bad")       << QByteArray("0.1") << QByteArray("inf")        << QByteArray("100000")
        << QStringList {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"};
    // clang-format on
}

// Compares names in order, so a missing, extra or swapped entry fails the row.
void ScaleFactorTest::dropsWhatCannotBeSeen()
{
    QFETCH(QByteArray, scale);
    QFETCH(QByteArray, screens);
    QFETCH(QByteArray, dpi);
    QFETCH(QStringList, dropped);

    QStringList names;
    // valueOf hands out pointers into the fetched arrays, which live until the slot returns and so
    // outlast the call.
    for (const divavadi::DroppedSetting& setting :
        divavadi::unusableScaleSettings(valueOf(scale), valueOf(screens), valueOf(dpi))) {
        names << QLatin1String(setting.name);
    }
    QCOMPARE(names, dropped);
}

// Each row has exactly one bad setting, because the slot insists on a single line. The expected
// text is compared byte for byte, so a change of wording in the messages has to be made here too.
void ScaleFactorTest::namesTheSettingInOneLine_data()
{
    QTest::addColumn<QByteArray>("scale");
    QTest::addColumn<QByteArray>("screens");
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<QByteArray>("line");

    // clang-format off
    QTest::newRow("scale factor")  << QByteArray("0.1") << QByteArray("-") << QByteArray("-")
        << QByteArray("divavadi: QT_SCALE_FACTOR=0.1 is ignored: the scale factor is a number from 0.5 to 12");
    // Only the first entry is bad, but the line quotes the setting's whole value.
    QTest::newRow("screen factors") << QByteArray("-") << QByteArray("screen=inf;2") << QByteArray("-")
        << QByteArray("divavadi: QT_SCREEN_SCALE_FACTORS=screen=inf;2 is ignored: each screen's factor is a number from 0.5 to 12");
    QTest::newRow("font resolution") << QByteArray("-") << QByteArray("-") << QByteArray("100000")
        << QByteArray("divavadi: QT_FONT_DPI=100000 is ignored: the font resolution is a whole number from 48 to 1152");
    // Both values are allowed alone; the product is 5 * 1000 / 96 = 52.08, printed with one
    // decimal as 52.1.
    QTest::newRow("a product") << QByteArray("5") << QByteArray("-") << QByteArray("1000")
        << QByteArray("divavadi: QT_FONT_DPI=1000 is ignored: with QT_SCALE_FACTOR=5 the windows would be drawn at 52.1, "
                      "and the scale is a number from 0.5 to 12");
    // The input holds a real newline and escape byte, while the expected text holds them spelled
    // out with backslashes. Printed raw, they would break the message into two lines and send the
    // terminal a control sequence.
    QTest::newRow("control bytes") << QByteArray("1\n\x1b[2J") << QByteArray("-") << QByteArray("-")
        << QByteArray("divavadi: QT_SCALE_FACTOR=1\\n\\x1b[2J is ignored: the scale factor is a number from 0.5 to 12");
    // clang-format on
}

void ScaleFactorTest::namesTheSettingInOneLine()
{
    QFETCH(QByteArray, scale);
    QFETCH(QByteArray, screens);
    QFETCH(QByteArray, dpi);
    QFETCH(QByteArray, line);

    const std::vector<divavadi::DroppedSetting> dropped
        = divavadi::unusableScaleSettings(valueOf(scale), valueOf(screens), valueOf(dpi));
    // This has to come before front(), which is undefined on an empty vector; a failed QCOMPARE
    // returns from the slot.
    QCOMPARE(dropped.size(), std::size_t {1});
    QCOMPARE(dropped.front().line, line);
}

// Adds the desktop's DPI and the names of the screens present, since whether per-screen factors
// replace that DPI depends on which screens they cover. Lines for the environment's own settings
// are expected before the desktop's.
void ScaleFactorTest::guardsTheDesktopDpi_data()
{
    QTest::addColumn<QByteArray>("scale");
    QTest::addColumn<QByteArray>("screens");
    QTest::addColumn<QByteArray>("dpi");
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QStringList>("screenNames");

    const QByteArrayList none;
    // Xvfb's one screen, as Qt names it; two monitors of a desktop; screens that cannot be told.
    const QStringList xvfb {"screen"};
    const QStringList two {"HDMI-1", "DP-1"};
    const QStringList unknown;
    const QByteArray tooSmallOrLarge("the font resolution is a whole number from 48 to 1152");
    // clang-format off
    //                                        QT_SCALE_FACTOR  QT_SCREEN_SCALE_FACTORS  QT_FONT_DPI  Xft.dpi
    QTest::newRow("twice 96")              << QByteArray("-")  << QByteArray("-")  << QByteArray("-")  << QByteArray("192") << none << xvfb;
    QTest::newRow("the bounds")            << QByteArray("-")  << QByteArray("-")  << QByteArray("-")  << QByteArray("1152") << none << xvfb;
    // 6 * 192 / 96 = 12, exactly the upper bound, so the desktop's value stays.
    QTest::newRow("scale times DPI fits")  << QByteArray("6")  << QByteArray("-")  << QByteArray("-")  << QByteArray("192") << none << xvfb;
    // Qt's X11 plugin uses only a decimal whole number above 0; anything else it ignores by itself.
    for (const char* ignoredByQt : {"0", "-5", "abc", "96.5", "0x60", ""}) {
        QTest::newRow(qPrintable(QStringLiteral("Qt ignores %1").arg(QLatin1String(ignoredByQt))))
            << QByteArray("-") << QByteArray("-") << QByteArray("-") << QByteArray(ignoredByQt) << none << xvfb;
    }
    QTest::newRow("12000")                 << QByteArray("-")  << QByteArray("-")  << QByteArray("-")  << QByteArray("12000")
        << QByteArrayList {"divavadi: Xft.dpi=12000 is ignored: " + tooSmallOrLarge} << xvfb;
    QTest::newRow("47")                    << QByteArray("-")  << QByteArray("-")  << QByteArray("-")  << QByteArray("47")
        << QByteArrayList {"divavadi: Xft.dpi=47 is ignored: " + tooSmallOrLarge} << xvfb;
    QTest::newRow("192 times 12")          << QByteArray("12") << QByteArray("-")  << QByteArray("-")  << QByteArray("192")
        << QByteArrayList {"divavadi: Xft.dpi=192 is ignored: with QT_SCALE_FACTOR=12 the windows would be drawn at 24, "
                           "and the scale is a number from 0.5 to 12"} << xvfb;
    QTest::newRow("48 times 0.5")          << QByteArray("0.5") << QByteArray("-") << QByteArray("-")  << QByteArray("48")
        << QByteArrayList {"divavadi: Xft.dpi=48 is ignored: with QT_SCALE_FACTOR=0.5 the windows would be drawn at 0.25, "
                           "and the scale is a number from 0.5 to 12"} << xvfb;
    // A usable QT_FONT_DPI or screen factor takes the desktop's place; a dropped one does not.
    QTest::newRow("font DPI replaces it")  << QByteArray("-")  << QByteArray("-")  << QByteArray("96") << QByteArray("12000") << none << xvfb;
    QTest::newRow("screens replace it")    << QByteArray("-")  << QByteArray("2")  << QByteArray("-")  << QByteArray("12000") << none << xvfb;
    // The DPI of 1 is dropped and so replaces nothing, which brings the desktop's 12000 back under
    // the check: two lines, not one.
    QTest::newRow("dropped font DPI")      << QByteArray("-")  << QByteArray("-")  << QByteArray("1")  << QByteArray("12000")
        << QByteArrayList {"divavadi: QT_FONT_DPI=1 is ignored: " + tooSmallOrLarge,
                           "divavadi: Xft.dpi=12000 is ignored: " + tooSmallOrLarge} << xvfb;
    QTest::newRow("dropped screens")       << QByteArray("-")  << QByteArray("inf") << QByteArray("-") << QByteArray("12000")
        << QByteArrayList {"divavadi: QT_SCREEN_SCALE_FACTORS=inf is ignored: each screen's factor is a number from 0.5 to 12",
                           "divavadi: Xft.dpi=12000 is ignored: " + tooSmallOrLarge} << xvfb;
    // Screens' factors take the desktop's place only where Qt takes them over it: some factor other than 1,
    // and one for every screen there is. "1" is scaling switched off.
    const QByteArrayList dpiIgnored {"divavadi: Xft.dpi=12000 is ignored: " + tooSmallOrLarge};
    // With the one screen "screen", names match exactly, including case and leading spaces. A
    // named entry takes up a place in the order, so the 2 in "x=1;2" belongs to a second screen
    // that is absent. 1.0000000000001 still counts as 1, and 0.5, though usable, leaves the
    // desktop's DPI in the check too.
    for (const char* notUsed : {"1", "1.0", "1;1", " 1 ", "NOSUCH=2", "screen=1", "SCREEN=2", " screen=2", "=2",
             "x=1;2", "1;2", "0.5", "1.0000000000001"}) {
        QTest::newRow(qPrintable(QStringLiteral("screens %1 leave it").arg(QLatin1String(notUsed))))
            << QByteArray("-") << QByteArray(notUsed) << QByteArray("-") << QByteArray("12000") << dpiIgnored << xvfb;
    }
    // Empty entries take no place, so the 2 in ";2" goes to the first screen. A later "screen=1"
    // does not undo "screen=2", and 1.001 is far enough from 1 to count.
    for (const char* used : {"2", "screen=2", ";2", "2;1", "NOSUCH=3;screen=2", "screen=2;screen=1", "1.001"}) {
        QTest::newRow(qPrintable(QStringLiteral("screens %1 replace it").arg(QLatin1String(used))))
            << QByteArray("-") << QByteArray(used) << QByteArray("-") << QByteArray("12000") << none << xvfb;
    }
    // DP-1 gets no factor here, so the desktop's DPI would still matter and is checked.
    QTest::newRow("one of two screens")    << QByteArray("-")  << QByteArray("2")  << QByteArray("-")  << QByteArray("12000") << dpiIgnored << two;
    QTest::newRow("one of two by name")    << QByteArray("-")  << QByteArray("HDMI-1=2") << QByteArray("-") << QByteArray("12000") << dpiIgnored << two;
    QTest::newRow("both in order")         << QByteArray("-")  << QByteArray("1;2") << QByteArray("-") << QByteArray("12000") << none << two;
    QTest::newRow("both by name")          << QByteArray("-")  << QByteArray("DP-1=1;HDMI-1=1.5") << QByteArray("-") << QByteArray("12000") << none << two;
    // With no screen names there is no telling whether the factors cover them all, so the
    // desktop's DPI stays under the check.
    QTest::newRow("screens not told")      << QByteArray("-")  << QByteArray("2")  << QByteArray("-")  << QByteArray("12000") << dpiIgnored << unknown;
    // The factor 1 is itself fine, as 12 * 1 = 12, but it does not replace the desktop's DPI, and
    // 12 * 192 / 96 = 24 is too large.
    QTest::newRow("1 with 192 times 12")   << QByteArray("12") << QByteArray("1")  << QByteArray("-")  << QByteArray("192")
        << QByteArrayList {"divavadi: Xft.dpi=192 is ignored: with QT_SCALE_FACTOR=12 the windows would be drawn at 24, "
                           "and the scale is a number from 0.5 to 12"} << xvfb;
    // clang-format on
}

// Compares the complete list of lines, so rows that expect none also fail on any unexpected
// message.
void ScaleFactorTest::guardsTheDesktopDpi()
{
    QFETCH(QByteArray, scale);
    QFETCH(QByteArray, screens);
    QFETCH(QByteArray, dpi);
    QFETCH(QByteArray, desktop);
    QFETCH(QByteArrayList, lines);
    QFETCH(QStringList, screenNames);

    QByteArrayList printed;
    // The desktop's value is passed as it is, without valueOf, so "-" has no special meaning in
    // that column. The label "Xft.dpi" is the name the expected lines begin with.
    for (const divavadi::DroppedSetting& setting : divavadi::unusableScaleSettings(valueOf(scale),
             valueOf(screens), valueOf(dpi), divavadi::DesktopDpi {"Xft.dpi", desktop, screenNames})) {
        printed << setting.line;
    }
    QCOMPARE(printed, lines);
}

// Supplies a main() that creates no application object, so the tests need no display.
QTEST_APPLESS_MAIN(ScaleFactorTest)
#include "ScaleFactorTest.moc"
