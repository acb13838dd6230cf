// The command line: --help and --version answered with no display, Qt's options let through, others refused.
#include "CommandLine.h"

#include "OneLine.h"
#include "QtOptions.h"
#include "Version.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

namespace divavadi {

namespace {

const char* const HelpText = "Usage: divavadi [Qt options]\n"
                             "The sliding fifteen puzzle: click the tiles next to the empty cell to put\n"
                             "them back in order, 1 to 15. The game's windows are in Russian.\n"
                             "\n"
                             "Options:\n"
                             "  -h, --help     print this help and exit\n"
                             "  -v, --version  print the version and exit\n"
                             "\n"
                             "Qt's own options, such as -platform NAME, -display DISPLAY and -style STYLE,\n"
                             "are passed on to Qt. See divavadi(6).\n";

void refuse(const QString& what)
{
    std::fprintf(stderr, "divavadi: %s; 'divavadi --help' lists the options\n", oneLine(what).constData());
}

// The argument as it was typed, for an option the parser names without its dashes or value.
QString typedOption(const QStringList& arguments, const QString& name)
{
    for (const QString& argument : arguments.mid(1)) {
        QString bare = argument.section(QLatin1Char('='), 0, 0);
        while (bare.startsWith(QLatin1Char('-'))) {
            bare.remove(0, 1);
        }
        if (bare == name) {
            return argument.section(QLatin1Char('='), 0, 0);
        }
    }
    return QLatin1Char('-') + name;
}

}  // namespace

std::optional<int> answerCommandLine(int argc, const char* const argv[])
{
    // The usual start, from a menu, has no arguments and costs nothing here.
    if (argc <= 1) {
        return std::nullopt;
    }
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }

    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform, -style), which must not read as bundled letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOption(help);
    parser.addOption(version);
    for (const char* name : QtOptionsWithValue) {
        parser.addOption(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    }
    for (const char* name : QtFlags) {
        parser.addOption(QCommandLineOption(QLatin1String(name)));
    }

    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            refuse(QStringLiteral("unknown option '%1'").arg(typedOption(arguments, unknown.constFirst())));
        } else {
            // A value missing after an option that takes one: Qt's own sentence names it.
            QString error = parser.errorText();
            if (error.endsWith(QLatin1Char('.'))) {
                error.chop(1);
            }
            refuse(error.left(1).toLower() + error.mid(1));
        }
        return UsageExitCode;
    }
    if (parser.isSet(help)) {
        std::fputs(HelpText, stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::fputs("divavadi " DIVAVADI_VERSION "\n", stdout);
        return 0;
    }
    // An empty value is a word left out, as by an unset shell variable: Qt would take "-platform ''"
    // for a plugin of no name, and the others for no setting at all.
    for (const char* name : QtOptionsWithValue) {
        const QString option = QLatin1String(name);
        if (parser.isSet(option) && parser.values(option).contains(QString())) {
            refuse(QStringLiteral("empty value after '%1'").arg(typedOption(arguments, option)));
            return UsageExitCode;
        }
    }
    // Qt's X11 plugin drops an id it cannot read without a word.
    const QString visual = QStringLiteral("visual");
    if (parser.isSet(visual)) {
        bool ok = false;
        parser.value(visual).toUtf8().toUInt(&ok, 0);
        if (!ok) {
            const QString refusal = QStringLiteral("'%1' takes a visual id, such as 0x21, not '%2'");
            refuse(refusal.arg(typedOption(arguments, visual), parser.value(visual)));
            return UsageExitCode;
        }
    }
    // The game opens no files: an argument is a mistake, not something to ignore.
    if (!parser.positionalArguments().isEmpty()) {
        refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
        return UsageExitCode;
    }
    return std::nullopt;
}

}  // namespace divavadi
