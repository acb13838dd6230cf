// The gate's rules, kept apart from the bus so that a table of calls can try them.
#include "AtSpiRules.h"

#include <QDBusVariant>
#include <QMetaType>

#include <cmath>

namespace divavadi {

namespace {

constexpr const char* Accessible = "org.a11y.atspi.Accessible";
constexpr const char* Action = "org.a11y.atspi.Action";
constexpr const char* Application = "org.a11y.atspi.Application";
constexpr const char* Component = "org.a11y.atspi.Component";
constexpr const char* EditableText = "org.a11y.atspi.EditableText";
constexpr const char* Selection = "org.a11y.atspi.Selection";
constexpr const char* Table = "org.a11y.atspi.Table";
constexpr const char* TableCell = "org.a11y.atspi.TableCell";
constexpr const char* Text = "org.a11y.atspi.Text";
constexpr const char* Value = "org.a11y.atspi.Value";
constexpr const char* Properties = "org.freedesktop.DBus.Properties";
constexpr const char* Introspectable = "org.freedesktop.DBus.Introspectable";

// What each argument is, one letter for each of the signature's: its range is the object's.
//   - anything of its type       C a child            R a row             K a column
//   X a cell, row by row         A an action          O an offset in the text, its end included
//   H an offset on a character   S a range's start    E a range's end (-1 for the text's end)
//   N a text selection           T a coordinate type  B a text boundary   G a text granularity
//   L a length, of the string before it               P a selected child
struct Member {
    const char* interface = nullptr;
    const char* name = nullptr;
    const char* signature = nullptr;
    const char* roles = nullptr;
};

// Every member Qt's adaptor answers on the interfaces it gives the game's objects (Qt 6.4 to 6.8); a
// member Qt does not have on one version gets Qt's own refusal there.
constexpr Member Members[] = {
    {Accessible, "GetChildAtIndex", "i", "C"},
    {Accessible, "GetChildren", "", ""},
    {Accessible, "GetIndexInParent", "", ""},
    {Accessible, "GetRelationSet", "", ""},
    {Accessible, "GetRole", "", ""},
    {Accessible, "GetRoleName", "", ""},
    {Accessible, "GetLocalizedRoleName", "", ""},
    {Accessible, "GetState", "", ""},
    {Accessible, "GetAttributes", "", ""},
    {Accessible, "GetApplication", "", ""},
    {Accessible, "GetInterfaces", "", ""},

    {Application, "GetLocale", "u", "-"},

    {Component, "Contains", "iiu", "--T"},
    {Component, "GetAccessibleAtPoint", "iiu", "--T"},
    {Component, "GetExtents", "u", "T"},
    {Component, "GetPosition", "u", "T"},
    {Component, "GetSize", "", ""},
    {Component, "GetLayer", "", ""},
    {Component, "GetMDIZOrder", "", ""},
    {Component, "GrabFocus", "", ""},
    {Component, "GetAlpha", "", ""},
    {Component, "SetExtents", "iiiiu", "----T"},
    {Component, "SetPosition", "iiu", "--T"},
    {Component, "SetSize", "ii", "--"},

    {Action, "GetDescription", "i", "A"},
    {Action, "GetName", "i", "A"},
    {Action, "GetLocalizedName", "i", "A"},
    {Action, "GetKeyBinding", "i", "A"},
    {Action, "GetActions", "", ""},
    {Action, "DoAction", "i", "A"},

    // Qt's word and sentence at the text's end look for a next boundary for ever, and Qt 6.4 unions the
    // extents of every character of a range, so (0, INT_MAX) never ends.
    {Text, "GetText", "ii", "SE"},
    {Text, "SetCaretOffset", "i", "O"},
    {Text, "GetTextBeforeOffset", "iu", "OB"},
    {Text, "GetTextAtOffset", "iu", "HB"},
    {Text, "GetTextAfterOffset", "iu", "OB"},
    {Text, "GetStringAtOffset", "iu", "HG"},
    {Text, "GetCharacterAtOffset", "i", "O"},
    {Text, "GetAttributeValue", "is", "O-"},
    {Text, "GetAttributes", "i", "O"},
    {Text, "GetDefaultAttributes", "", ""},
    {Text, "GetDefaultAttributeSet", "", ""},
    {Text, "GetCharacterExtents", "iu", "OT"},
    {Text, "GetOffsetAtPoint", "iiu", "--T"},
    {Text, "GetNSelections", "", ""},
    {Text, "GetSelection", "i", "N"},
    {Text, "AddSelection", "ii", "SE"},
    {Text, "RemoveSelection", "i", "N"},
    {Text, "SetSelection", "iii", "NSE"},
    {Text, "GetRangeExtents", "iiu", "SET"},
    {Text, "GetBoundedRanges", "iiiiuuu", "----T--"},
    {Text, "GetAttributeRun", "ib", "O-"},
    {Text, "ScrollSubstringTo", "iiu", "SE-"},
    {Text, "ScrollSubstringToPoint", "iiuii", "SET--"},

    // Qt pads an insertion beyond the text's end, and sizes the text inserted by the length given.
    {EditableText, "SetTextContents", "s", "-"},
    {EditableText, "InsertText", "isi", "O-L"},
    {EditableText, "CopyText", "ii", "SE"},
    {EditableText, "CutText", "ii", "SE"},
    {EditableText, "DeleteText", "ii", "SE"},
    {EditableText, "PasteText", "i", "O"},

    {Value, "SetCurrentValue", "d", "-"},

    {Table, "GetAccessibleAt", "ii", "RK"},
    {Table, "GetIndexAt", "ii", "RK"},
    {Table, "GetRowAtIndex", "i", "C"},
    {Table, "GetColumnAtIndex", "i", "C"},
    {Table, "GetRowDescription", "i", "R"},
    {Table, "GetColumnDescription", "i", "K"},
    {Table, "GetRowExtentAt", "ii", "RK"},
    {Table, "GetColumnExtentAt", "ii", "RK"},
    {Table, "GetRowHeader", "i", "R"},
    {Table, "GetColumnHeader", "i", "K"},
    {Table, "GetSelectedRows", "", ""},
    {Table, "GetSelectedColumns", "", ""},
    {Table, "IsRowSelected", "i", "R"},
    {Table, "IsColumnSelected", "i", "K"},
    {Table, "IsSelected", "ii", "RK"},
    {Table, "AddRowSelection", "i", "R"},
    {Table, "AddColumnSelection", "i", "K"},
    {Table, "RemoveRowSelection", "i", "R"},
    {Table, "RemoveColumnSelection", "i", "K"},
    {Table, "GetRowColumnExtentsAtIndex", "i", "X"},

    {TableCell, "GetRowColumnSpan", "", ""},

    {Selection, "GetSelectedChild", "i", "P"},
    {Selection, "SelectChild", "i", "C"},
    {Selection, "DeselectSelectedChild", "i", "P"},
    {Selection, "IsChildSelected", "i", "C"},
    {Selection, "SelectAll", "", ""},
    {Selection, "ClearSelection", "", ""},
    {Selection, "DeselectChild", "i", "C"},
};

constexpr int lengthOf(const char* text)
{
    int length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

constexpr bool eachArgumentHasItsRole()
{
    for (const Member& member : Members) {
        if (lengthOf(member.signature) != lengthOf(member.roles)) {
            return false;
        }
    }
    return true;
}
static_assert(eachArgumentHasItsRole());

// The properties of each interface, and the two a client may set with the type of its value.
struct Property {
    const char* interface = nullptr;
    const char* name = nullptr;
    const char* settable = nullptr;
};
constexpr Property PropertiesOf[] = {
    {Accessible, "Name"},
    {Accessible, "Description"},
    {Accessible, "Parent"},
    {Accessible, "ChildCount"},
    {Application, "ToolkitName"},
    {Application, "Version"},
    {Application, "AtspiVersion"},
    {Application, "Id", "i"},
    {Action, "NActions"},
    {Text, "CharacterCount"},
    {Text, "CaretOffset"},
    {Value, "MinimumValue"},
    {Value, "MaximumValue"},
    {Value, "MinimumIncrement"},
    {Value, "CurrentValue", "d"},
    {Table, "NRows"},
    {Table, "NColumns"},
    {Table, "Caption"},
    {Table, "Summary"},
    {Table, "NSelectedRows"},
    {Table, "NSelectedColumns"},
    {TableCell, "ColumnSpan"},
    {TableCell, "Position"},
    {TableCell, "RowSpan"},
    {TableCell, "Table"},
    {Selection, "NSelectedChildren"},
};

AtSpiRuling pass(AtSpiRuling::Verdict verdict = AtSpiRuling::Verdict::Pass)
{
    return {verdict, QDBusError::NoError, {}};
}

AtSpiRuling refuse(QDBusError::ErrorType error, const QString& message)
{
    return {AtSpiRuling::Verdict::Refuse, error, message};
}

AtSpiRuling noSuchMethod(const AtSpiCall& call)
{
    return refuse(QDBusError::UnknownMethod,
        QStringLiteral("Method \"%1\" with signature \"%2\" on interface \"%3\" doesn't exist")
            .arg(call.member, call.signature, call.interface));
}

AtSpiRuling invalidArguments(const AtSpiCall& call, const QString& why)
{
    return refuse(QDBusError::InvalidArgs,
        QStringLiteral("Method \"%1\" with signature \"%2\" on interface \"%3\" was supplied with invalid "
                       "arguments: %4")
            .arg(call.member, call.signature, call.interface, why));
}

bool within(qint64 value, qint64 low, qint64 high) { return value >= low && value < high; }

// Whether one argument lies in the range its role gives it on this object.
bool inRange(char role, qint64 value, const AtSpiCall& call, int index, const AtSpiObject& object)
{
    const int length = object.characters;
    switch (role) {
    case 'C':
        return within(value, 0, object.children);
    case 'R':
        return within(value, 0, object.rows);
    case 'K':
        return within(value, 0, object.columns);
    case 'X':
        return within(value, 0, qint64 {object.rows} * object.columns);
    case 'A':
        return within(value, 0, object.actions);
    case 'O':
    case 'S':
        return within(value, 0, qint64 {length} + 1);
    case 'H':
        return within(value, 0, length);
    case 'E':
        return value == -1 || within(value, 0, qint64 {length} + 1);
    case 'N':
        // The first selection may be set when there is none yet.
        return within(value, 0, qMax(object.textSelections, 1));
    case 'T':
        return within(value, 0, 3);  // screen, window, parent
    case 'B':
        return within(value, 0, 7);  // a character to the end of a line
    case 'G':
        return within(value, 0, 5);  // a character to a paragraph
    case 'L':
        return within(value, 0, call.arguments.at(index - 1).toString().size() + qint64 {1});
    case 'P':
        return within(value, 0, object.selectedChildren);
    default:
        return true;
    }
}

AtSpiRuling ruleOnArguments(const AtSpiCall& call, const Member& member, const AtSpiObject& object)
{
    const QString roles = QString::fromLatin1(member.roles);
    for (int index = 0; index < roles.size(); ++index) {
        const char role = roles.at(index).toLatin1();
        const QVariant& argument = call.arguments.at(index);
        const bool isInteger = argument.metaType() == QMetaType::fromType<int>()
            || argument.metaType() == QMetaType::fromType<uint>();
        if (isInteger && !inRange(role, argument.toLongLong(), call, index, object)) {
            return invalidArguments(call,
                QStringLiteral("argument %1 (%2) is out of range").arg(index + 1).arg(argument.toLongLong()));
        }
    }
    const auto start = static_cast<int>(roles.indexOf(QLatin1Char('S')));
    if (start >= 0) {
        const int end = call.arguments.at(start + 1).toInt();
        if (end != -1 && call.arguments.at(start).toInt() > end) {
            return invalidArguments(call, QStringLiteral("the range ends before it starts"));
        }
    }
    if (call.member == QLatin1String("SetCurrentValue")) {
        const double value = call.arguments.at(0).toDouble();
        if (!std::isfinite(value) || value < object.minimumValue || value > object.maximumValue) {
            return invalidArguments(call, QStringLiteral("the value is outside its range"));
        }
        return pass(AtSpiRuling::Verdict::AnswerSetValue);
    }
    return pass();
}

const Property* propertyOf(const QString& interface, const QString& name)
{
    for (const Property& property : PropertiesOf) {
        if (interface == QLatin1String(property.interface) && name == QLatin1String(property.name)) {
            return &property;
        }
    }
    return nullptr;
}

// Get, GetAll and Set: Qt's adaptor takes the interface and the property's name from the arguments and
// reads as many as it expects, so each is checked whole first.
AtSpiRuling ruleOnProperties(const AtSpiCall& call, const AtSpiObject& object)
{
    const QString& member = call.member;
    const char* signature = member == QLatin1String("Get") ? "ss"
        : member == QLatin1String("GetAll")                ? "s"
        : member == QLatin1String("Set")                   ? "ssv"
                                                           : nullptr;
    if (signature == nullptr) {
        return noSuchMethod(call);
    }
    if (call.signature != QLatin1String(signature)) {
        return invalidArguments(call, QStringLiteral("it takes \"%1\"").arg(QLatin1String(signature)));
    }
    const QString interface = call.arguments.at(0).toString();
    if (!object.interfaces.contains(interface)) {
        return refuse(QDBusError::UnknownInterface,
            QStringLiteral("The object has no interface \"%1\"").arg(interface));
    }
    if (member == QLatin1String("GetAll")) {
        return pass(AtSpiRuling::Verdict::AnswerGetAll);
    }
    const QString name = call.arguments.at(1).toString();
    const Property* property = propertyOf(interface, name);
    if (property == nullptr) {
        return refuse(QDBusError::UnknownProperty,
            QStringLiteral("Interface \"%1\" has no property \"%2\"").arg(interface, name));
    }
    if (member == QLatin1String("Get")) {
        return pass();
    }
    if (property->settable == nullptr) {
        return refuse(QDBusError::PropertyReadOnly, QStringLiteral("Property \"%1\" is read-only").arg(name));
    }
    const QVariant value = call.arguments.at(2).value<QDBusVariant>().variant();
    const QMetaType type = QLatin1String(property->settable) == QLatin1String("i")
        ? QMetaType::fromType<int>()
        : QMetaType::fromType<double>();
    if (value.metaType() != type) {
        return invalidArguments(call,
            QStringLiteral("property \"%1\" takes a value of type \"%2\"")
                .arg(name, QLatin1String(property->settable)));
    }
    if (type == QMetaType::fromType<double>()) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || number < object.minimumValue || number > object.maximumValue) {
            return invalidArguments(call, QStringLiteral("the value is outside its range"));
        }
    }
    return pass();
}

}  // namespace

AtSpiRuling ruleOnAtSpiCall(const AtSpiCall& call, const AtSpiObject& object)
{
    if (call.interface == QLatin1String(Introspectable)
        || (call.interface.isEmpty() && call.member == QLatin1String("Introspect"))) {
        if (call.member != QLatin1String("Introspect")) {
            return noSuchMethod(call);
        }
        return call.signature.isEmpty() ? pass(AtSpiRuling::Verdict::ToBus)
                                        : invalidArguments(call, QStringLiteral("it takes none"));
    }
    if (call.interface == QLatin1String(Properties)) {
        return ruleOnProperties(call, object);
    }
    if (!object.interfaces.contains(call.interface)) {
        return refuse(QDBusError::UnknownInterface,
            QStringLiteral("The object has no interface \"%1\"").arg(call.interface));
    }
    for (const Member& member : Members) {
        if (call.interface != QLatin1String(member.interface) || call.member != QLatin1String(member.name)) {
            continue;
        }
        if (call.signature != QLatin1String(member.signature)) {
            return invalidArguments(
                call, QStringLiteral("it takes \"%1\"").arg(QLatin1String(member.signature)));
        }
        return ruleOnArguments(call, member, object);
    }
    return noSuchMethod(call);
}

}  // namespace divavadi
