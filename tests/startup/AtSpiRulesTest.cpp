// The AT-SPI gate's rules without a bus: which calls reach Qt's adaptor, which the gate answers, and how it
// refuses the rest (wrong signatures, arguments out of the object's range, members and interfaces it lacks).
#include "AtSpiRules.h"

#include <QDBusVariant>
#include <QTest>

#include <climits>
#include <cmath>
#include <limits>

using divavadi::AtSpiCall;
using divavadi::AtSpiObject;
using divavadi::AtSpiRuling;
using Verdict = AtSpiRuling::Verdict;

// Test data is kept by metatype, so the verdict and error columns need both enums declared before
// the first addColumn or QFETCH. The macro specialises a Qt template and so stands at global
// scope, outside the namespace below.
Q_DECLARE_METATYPE(AtSpiRuling::Verdict)
Q_DECLARE_METATYPE(QDBusError::ErrorType)

namespace {

// A row uses these constants where the interface is the call's own. Where it is an argument of
// Get, Set or GetAll it is spelled out, since s() takes a const char*.
const QString Accessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString Action = QStringLiteral("org.a11y.atspi.Action");
const QString Application = QStringLiteral("org.a11y.atspi.Application");
const QString Component = QStringLiteral("org.a11y.atspi.Component");
const QString EditableText = QStringLiteral("org.a11y.atspi.EditableText");
const QString Table = QStringLiteral("org.a11y.atspi.Table");
const QString TableCell = QStringLiteral("org.a11y.atspi.TableCell");
const QString Text = QStringLiteral("org.a11y.atspi.Text");
const QString Value = QStringLiteral("org.a11y.atspi.Value");
// This one and Introspectable are in no object's list of interfaces below, yet calls on them pass:
// the gate has to know them by itself and not look them up in the object.
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString Introspectable = QStringLiteral("org.freedesktop.DBus.Introspectable");

// The objects the game shows, as the gate reads them: the application, the board, one of its cells, and
// the colour chooser's Hue field (a spin box: its text «359», its value 0 to 359, two actions).
AtSpiObject object(const QString& name)
{
    // A name that matches no branch keeps only these two interfaces, so a mistyped name in a row
    // is judged as a bare object and not reported.
    AtSpiObject object;
    object.interfaces = {Accessible, Component};
    if (name == QLatin1String("root")) {
        object.interfaces << Application;
        // Three children give the indices 0 to 2: the rows below pass 2 and refuse 3 and -1.
        object.children = 3;
    } else if (name == QLatin1String("board")) {
        object.interfaces << Table;
        // The children are the 4 by 4 cells, so a cell's index runs from 0 to 15 while its row and
        // column each run from 0 to 3. The three numbers have to be changed together.
        object.children = 16;
        object.rows = 4;
        object.columns = 4;
    } else if (name == QLatin1String("cell")) {
        object.interfaces << Action << TableCell;
        // One action leaves 0 as the only index DoAction may be given.
        object.actions = 1;
    } else if (name == QLatin1String("hue")) {
        object.interfaces << Action << Text << EditableText << Value;
        object.actions = 2;
        // Three characters have the offsets 0 to 2, but four places to insert at, 0 to 3. The text
        // rows turn on that difference.
        object.characters = 3;
        // The upper bound is inclusive: 360 is the first whole value refused.
        object.maximumValue = 359;
    }
    return object;
}

// The QVariant keeps the C++ type it is made from, so i(0) and u(0) stay apart as D-Bus "i" and
// "u". Each row's arguments have to agree with the signature written beside them.
QVariant i(int value) { return value; }
QVariant u(uint value) { return value; }
QVariant s(const char* value) { return QString::fromUtf8(value); }
// Qt hands over a D-Bus "v" as a QDBusVariant inside the QVariant. Set's value is wrapped the same
// way here, so the gate has to unwrap it before it can judge type or range.
QVariant v(const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); }

}  // namespace

// QTest pairs the table with its test by the _data suffix and runs the test once for each row. The
// wording of a refusal is checked apart, as the table compares only verdict and error.
class AtSpiRulesTest : public QObject {
    Q_OBJECT

private slots:
    void rulesOnEachCall_data();
    void rulesOnEachCall();
    void refusalsSayWhatWasWrong();
};

// Each row reads as the object, the four parts of the call, then the ruling expected. Most
// refusals differ from a passing call in one respect, so that a failure points to one rule.
void AtSpiRulesTest::rulesOnEachCall_data()
{
    // Cells are streamed in the order of these columns and have to match their types. A bare
    // string literal is stored as a QString, so the first four columns need no wrapping.
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QDBusError::ErrorType>("error");

    // NoError goes with every verdict but Refuse, so it also marks the calls the gate answers
    // itself and those left to the bus.
    const auto pass = QDBusError::NoError;
    const auto invalid = QDBusError::InvalidArgs;
    const auto noInterface = QDBusError::UnknownInterface;
    const auto noMethod = QDBusError::UnknownMethod;
    // NaN compares false with every bound, so a test for "below the least or above the most" would
    // let it through. The gate has to reject it in its own right.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    // A member given none, fewer, more or other arguments than its signature.
    QTest::newRow("child, no index")    << "root" << Accessible << "GetChildAtIndex" << "" << QVariantList {} << Verdict::Refuse << invalid;
    // Index 0 is in range; the unsigned type alone is at fault.
    QTest::newRow("child, unsigned")    << "root" << Accessible << "GetChildAtIndex" << "u" << QVariantList {u(0)} << Verdict::Refuse << invalid;
    // Both values would do as an index, so the refusal rests on the count of arguments.
    QTest::newRow("child, two")         << "root" << Accessible << "GetChildAtIndex" << "ii" << QVariantList {i(0), i(0)} << Verdict::Refuse << invalid;
    QTest::newRow("child, a string")    << "root" << Accessible << "GetChildAtIndex" << "s" << QVariantList {s("0")} << Verdict::Refuse << invalid;
    // A member that takes nothing is held to that as strictly as one that takes something.
    QTest::newRow("role, an argument")  << "cell" << Accessible << "GetRole" << "i" << QVariantList {i(0)} << Verdict::Refuse << invalid;
    QTest::newRow("cell, one index")    << "board" << Table << "GetAccessibleAt" << "i" << QVariantList {i(0)} << Verdict::Refuse << invalid;
    QTest::newRow("cell, none")         << "board" << Table << "GetAccessibleAt" << "" << QVariantList {} << Verdict::Refuse << invalid;
    QTest::newRow("press, none")        << "cell" << Action << "DoAction" << "" << QVariantList {} << Verdict::Refuse << invalid;
    QTest::newRow("contains, no type")  << "cell" << Component << "Contains" << "ii" << QVariantList {i(0), i(0)} << Verdict::Refuse << invalid;
    // 5 lies within 0 to 359, but the method takes a double and the gate converts nothing.
    QTest::newRow("value, an integer")  << "hue" << Value << "SetCurrentValue" << "i" << QVariantList {i(5)} << Verdict::Refuse << invalid;
    // Arguments outside the object's range, and the bounds inside it.
    QTest::newRow("child, last")        << "root" << Accessible << "GetChildAtIndex" << "i" << QVariantList {i(2)} << Verdict::Pass << pass;
    QTest::newRow("child, past")        << "root" << Accessible << "GetChildAtIndex" << "i" << QVariantList {i(3)} << Verdict::Refuse << invalid;
    // -1 has no special meaning as an index, unlike the end of a text range further down.
    QTest::newRow("child, -1")          << "root" << Accessible << "GetChildAtIndex" << "i" << QVariantList {i(-1)} << Verdict::Refuse << invalid;
    QTest::newRow("cell, corner")       << "board" << Table << "GetAccessibleAt" << "ii" << QVariantList {i(3), i(3)} << Verdict::Pass << pass;
    // Row and column are judged each on its own: here the row is 4 of 0 to 3 with a good column,
    // and in the next row the column is at fault with a good row.
    QTest::newRow("cell, row past")     << "board" << Table << "GetRowExtentAt" << "ii" << QVariantList {i(4), i(0)} << Verdict::Refuse << invalid;
    QTest::newRow("cell, column -1")    << "board" << Table << "IsSelected" << "ii" << QVariantList {i(0), i(-1)} << Verdict::Refuse << invalid;
    // 15 is 4 times 4 less 1, the last cell counted through the whole board.
    QTest::newRow("cell index, last")   << "board" << Table << "GetRowColumnExtentsAtIndex" << "i" << QVariantList {i(15)} << Verdict::Pass << pass;
    QTest::newRow("cell index, past")   << "board" << Table << "GetRowColumnExtentsAtIndex" << "i" << QVariantList {i(16)} << Verdict::Refuse << invalid;
    QTest::newRow("press, second")      << "cell" << Action << "DoAction" << "i" << QVariantList {i(1)} << Verdict::Refuse << invalid;
    QTest::newRow("press, first")       << "cell" << Action << "DoAction" << "i" << QVariantList {i(0)} << Verdict::Pass << pass;
    // The signature is right, so it is the coordinate type 3 that is out of range. Type 0 is taken
    // in the rows for a point and for a range.
    QTest::newRow("extents, type 3")    << "cell" << Component << "GetExtents" << "u" << QVariantList {u(3)} << Verdict::Refuse << invalid;
    // A point is a position and not an index into the object, so even the extremes of int are
    // passed on.
    QTest::newRow("point, far away")    << "board" << Component << "GetAccessibleAtPoint" << "iiu" << QVariantList {i(INT_MIN), i(INT_MAX), u(0)} << Verdict::Pass << pass;
    // As the end of a range, -1 stands for the end of the text. No other number past the text
    // does: the next row gives INT_MAX and is refused.
    QTest::newRow("text, whole")        << "hue" << Text << "GetText" << "ii" << QVariantList {i(0), i(-1)} << Verdict::Pass << pass;
    QTest::newRow("text, to INT_MAX")   << "hue" << Text << "GetText" << "ii" << QVariantList {i(0), i(INT_MAX)} << Verdict::Refuse << invalid;
    // Both offsets lie within the three characters; the refusal is for a start after its end.
    QTest::newRow("text, backwards")    << "hue" << Text << "GetText" << "ii" << QVariantList {i(2), i(1)} << Verdict::Refuse << invalid;
    // The offset has to name a character here, so 3, the place after the last one, is refused
    // while 2 in the next row passes.
    QTest::newRow("word at the end")    << "hue" << Text << "GetTextAtOffset" << "iu" << QVariantList {i(3), u(1)} << Verdict::Refuse << invalid;
    QTest::newRow("word at the last")   << "hue" << Text << "GetTextAtOffset" << "iu" << QVariantList {i(2), u(1)} << Verdict::Pass << pass;
    // Offset 1 is within the text, which leaves the boundary type 7 as the fault; type 1 passes
    // just above.
    QTest::newRow("boundary 7")         << "hue" << Text << "GetTextBeforeOffset" << "iu" << QVariantList {i(1), u(7)} << Verdict::Refuse << invalid;
    // The end of a range is exclusive, so it may equal the 3 characters.
    QTest::newRow("range extents")      << "hue" << Text << "GetRangeExtents" << "iiu" << QVariantList {i(0), i(3), u(0)} << Verdict::Pass << pass;
    // The hue object states no selection, yet the selection numbered 0 may be set.
    QTest::newRow("selection, set 1st") << "hue" << Text << "SetSelection" << "iii" << QVariantList {i(0), i(0), i(2)} << Verdict::Pass << pass;
    QTest::newRow("selection, INT_MIN") << "hue" << Text << "RemoveSelection" << "i" << QVariantList {i(INT_MIN)} << Verdict::Refuse << invalid;
    // EditableText, bounded by its text before Qt pads or sizes anything.
    QTest::newRow("insert at INT_MAX")  << "hue" << EditableText << "InsertText" << "isi" << QVariantList {i(INT_MAX), s("x"), i(1)} << Verdict::Refuse << invalid;
    // Text may be inserted after the last character, so 3 passes here though it is refused as a
    // character's offset above.
    QTest::newRow("insert at the end")  << "hue" << EditableText << "InsertText" << "isi" << QVariantList {i(3), s("x"), i(1)} << Verdict::Pass << pass;
    // The length is bounded by the text sent: "x" has one character, so 1 passes and INT_MAX does
    // not.
    QTest::newRow("insert, long")       << "hue" << EditableText << "InsertText" << "isi" << QVariantList {i(0), s("x"), i(INT_MAX)} << Verdict::Refuse << invalid;
    // A length has no -1 for "all of it"; only the end of a range has, as in the whole deletion
    // below.
    QTest::newRow("insert, -1 long")    << "hue" << EditableText << "InsertText" << "isi" << QVariantList {i(0), s("x"), i(-1)} << Verdict::Refuse << invalid;
    QTest::newRow("insert, no length")  << "hue" << EditableText << "InsertText" << "is" << QVariantList {i(0), s("x")} << Verdict::Refuse << invalid;
    QTest::newRow("delete, whole")      << "hue" << EditableText << "DeleteText" << "ii" << QVariantList {i(0), i(-1)} << Verdict::Pass << pass;
    QTest::newRow("cut, to INT_MAX")    << "hue" << EditableText << "CutText" << "ii" << QVariantList {i(0), i(INT_MAX)} << Verdict::Refuse << invalid;
    // The -1 is meant for the end alone and is refused as a start.
    QTest::newRow("copy, from -1")      << "hue" << EditableText << "CopyText" << "ii" << QVariantList {i(-1), i(2)} << Verdict::Refuse << invalid;
    // 4 is one beyond 3, the last place between or after characters.
    QTest::newRow("paste, past")        << "hue" << EditableText << "PasteText" << "i" << QVariantList {i(4)} << Verdict::Refuse << invalid;
    // The whole text is replaced, so there is no offset to check against the old one.
    QTest::newRow("contents")           << "hue" << EditableText << "SetTextContents" << "s" << QVariantList {s("120")} << Verdict::Pass << pass;
    // A value set by the method, which Qt's adaptor reads from Set's place, is the gate's to set.
    QTest::newRow("value, in range")    << "hue" << Value << "SetCurrentValue" << "d" << QVariantList {120.0} << Verdict::AnswerSetValue << pass;
    // One above the maximum of 359 is refused and not clamped.
    QTest::newRow("value, above")       << "hue" << Value << "SetCurrentValue" << "d" << QVariantList {360.0} << Verdict::Refuse << invalid;
    QTest::newRow("value, NaN")         << "hue" << Value << "SetCurrentValue" << "d" << QVariantList {nan} << Verdict::Refuse << invalid;
    // Properties: Get and Set of a property the interface has, GetAll answered by the gate.
    QTest::newRow("get, one argument")  << "root" << Properties << "Get" << "s" << QVariantList {s("org.a11y.atspi.Accessible")} << Verdict::Refuse << invalid;
    QTest::newRow("get, a name")        << "cell" << Properties << "Get" << "ss" << QVariantList {s("org.a11y.atspi.Accessible"), s("Name")} << Verdict::Pass << pass;
    // The signature is right and the cell has the interface, so the name alone is at fault and the
    // error is UnknownProperty and not InvalidArgs.
    QTest::newRow("get, a method")      << "cell" << Properties << "Get" << "ss" << QVariantList {s("org.a11y.atspi.Accessible"), s("ChildAtIndex")} << Verdict::Refuse << QDBusError::UnknownProperty;
    // The interface named in the argument is looked up on the object too. The cell has no Table,
    // whatever the property is called.
    QTest::newRow("get, cell's rows")   << "cell" << Properties << "Get" << "ss" << QVariantList {s("org.a11y.atspi.Table"), s("NRows")} << Verdict::Refuse << noInterface;
    QTest::newRow("get all")            << "board" << Properties << "GetAll" << "s" << QVariantList {s("org.a11y.atspi.Accessible")} << Verdict::AnswerGetAll << pass;
    QTest::newRow("get all, none")      << "board" << Properties << "GetAll" << "" << QVariantList {} << Verdict::Refuse << invalid;
    QTest::newRow("get all, no text")   << "board" << Properties << "GetAll" << "s" << QVariantList {s("org.a11y.atspi.Text")} << Verdict::Refuse << noInterface;
    QTest::newRow("set, none")          << "hue" << Properties << "Set" << "" << QVariantList {} << Verdict::Refuse << invalid;
    // Setting through Properties goes on to Qt's adaptor, while the same value sent by
    // SetCurrentValue above is answered by the gate.
    QTest::newRow("set, a value")       << "hue" << Properties << "Set" << "ssv" << QVariantList {s("org.a11y.atspi.Value"), s("CurrentValue"), v(120.0)} << Verdict::Pass << pass;
    // 1e300 is a finite double, so it is the range up to 359 that refuses it.
    QTest::newRow("set, value too big") << "hue" << Properties << "Set" << "ssv" << QVariantList {s("org.a11y.atspi.Value"), s("CurrentValue"), v(1e300)} << Verdict::Refuse << invalid;
    // The type inside the variant counts: a string is refused even when it reads as a number in
    // range.
    QTest::newRow("set, value a text")  << "hue" << Properties << "Set" << "ssv" << QVariantList {s("org.a11y.atspi.Value"), s("CurrentValue"), v(s("120"))} << Verdict::Refuse << invalid;
    // Name exists and can be read, hence an error of its own, apart from that for an unknown
    // property.
    QTest::newRow("set, the name")      << "hue" << Properties << "Set" << "ssv" << QVariantList {s("org.a11y.atspi.Accessible"), s("Name"), v(s("x"))} << Verdict::Refuse << QDBusError::PropertyReadOnly;
    QTest::newRow("set, the id")        << "root" << Properties << "Set" << "ssv" << QVariantList {s("org.a11y.atspi.Application"), s("Id"), v(7)} << Verdict::Pass << pass;
    // The interface is known, so the fault is the member's: UnknownMethod and not
    // UnknownInterface.
    QTest::newRow("properties, other")  << "root" << Properties << "Frob" << "" << QVariantList {} << Verdict::Refuse << noMethod;
    // Members and interfaces the object does not have.
    QTest::newRow("no such member")     << "cell" << Accessible << "Explode" << "" << QVariantList {} << Verdict::Refuse << noMethod;
    // What the object lacks is the interface, and that is the error reported. The client is not
    // told that the method does not exist.
    QTest::newRow("cell's table")       << "cell" << Table << "GetNRows" << "" << QVariantList {} << Verdict::Refuse << noInterface;
    QTest::newRow("board's text")       << "board" << EditableText << "InsertText" << "isi" << QVariantList {i(0), s("x"), i(1)} << Verdict::Refuse << noInterface;
    // The same call, with the same argument, passes on the root in the next row: the rule follows
    // the object's interfaces and not the member.
    QTest::newRow("board's locale")     << "board" << Application << "GetLocale" << "u" << QVariantList {u(0)} << Verdict::Refuse << noInterface;
    QTest::newRow("root's locale")      << "root" << Application << "GetLocale" << "u" << QVariantList {u(0)} << Verdict::Pass << pass;
    QTest::newRow("another interface")  << "root" << "org.example.Nothing" << "Ping" << "" << QVariantList {} << Verdict::Refuse << noInterface;
    // A call without an interface is not matched by its member's name, even for GetRole, which the
    // root would answer under Accessible.
    QTest::newRow("no interface")       << "root" << "" << "GetRole" << "" << QVariantList {} << Verdict::Refuse << noInterface;
    // Introspection is the bus's own.
    QTest::newRow("introspect")         << "board" << Introspectable << "Introspect" << "" << QVariantList {} << Verdict::ToBus << pass;
    // Introspect is the exception to the rule on a missing interface: it reaches the bus with or
    // without one.
    QTest::newRow("introspect, bare")   << "board" << "" << "Introspect" << "" << QVariantList {} << Verdict::ToBus << pass;
    // Even a call meant for the bus is held to its signature first.
    QTest::newRow("introspect, an arg") << "board" << Introspectable << "Introspect" << "s" << QVariantList {s("x")} << Verdict::Refuse << invalid;
    // clang-format on
}

void AtSpiRulesTest::rulesOnEachCall()
{
    QFETCH(QString, on);
    QFETCH(QString, interface);
    QFETCH(QString, member);
    QFETCH(QString, signature);
    QFETCH(QVariantList, arguments);
    QFETCH(Verdict, verdict);
    QFETCH(QDBusError::ErrorType, error);

    // Nothing here touches a bus: the ruling is worked out from the four strings and values of the
    // call and from the object's description alone.
    const AtSpiRuling ruling
        = divavadi::ruleOnAtSpiCall({interface, member, signature, arguments}, object(on));
    // A failed QCOMPARE leaves the function, so the error is compared only once the verdict is
    // right.
    QCOMPARE(ruling.verdict, verdict);
    QCOMPARE(ruling.error, error);
}

// A client told why, in the words a D-Bus service uses.
void AtSpiRulesTest::refusalsSayWhatWasWrong()
{
    const AtSpiRuling none
        = divavadi::ruleOnAtSpiCall({Accessible, "GetChildAtIndex", "", {}}, object("root"));
    // The whole text is compared, so a change of wording in the gate has to be made here too. It
    // quotes the signature received, empty here, and ends with the one expected.
    QCOMPARE(none.message,
        QStringLiteral(
            "Method \"GetChildAtIndex\" with signature \"\" on interface \"org.a11y.atspi.Accessible\" was "
            "supplied with invalid arguments: it takes \"i\""));
    const AtSpiRuling far = divavadi::ruleOnAtSpiCall(
        {EditableText, "InsertText", "isi", {i(INT_MAX), s("x"), i(1)}}, object("hue"));
    // Only the tail is compared. Arguments are counted from 1 and the value is given as received,
    // INT_MAX being 2147483647.
    QVERIFY2(far.message.endsWith(QStringLiteral("argument 1 (2147483647) is out of range")),
        qPrintable(far.message));
    const AtSpiRuling unknown = divavadi::ruleOnAtSpiCall({Accessible, "Explode", "", {}}, object("cell"));
    // An unknown member has no signature to suggest, so the text stops after the interface.
    QCOMPARE(unknown.message,
        QStringLiteral("Method \"Explode\" with signature \"\" on interface \"org.a11y.atspi.Accessible\" "
                       "doesn't exist"));
}

// The rules need no window and no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(AtSpiRulesTest)
#include "AtSpiRulesTest.moc"
