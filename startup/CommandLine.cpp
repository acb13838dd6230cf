// The command line, read once before the application object exists: the game's options, Qt's, and refusals.
#include "CommandLine.h"

#include "OneLine.h"
#include "QtOptions.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstring>

namespace divavadi {

const std::vector<GameOption> GameOptions = {{"help", "h", false}, {"version", "v", false}};

namespace {

// How a fault outranks another: the lower first. Help and version answer before faults of rank
// AnsweredFirst and above.
enum Rank {
    UnknownOption = 1,
    ValueFault,
    AnsweredFirst,
    EmptyValue = AnsweredFirst,
    NoVisualId,
    UnreadableFile,
    NoOption
};

template <std::size_t Count> bool isOneOf(std::string_view name, const char* const (&names)[Count])
{
    return std::any_of(
        std::begin(names), std::end(names), [name](const char* known) { return name == known; });
}

const GameOption* gameOption(std::string_view name, const std::vector<GameOption>& options)
{
    const auto found = std::find_if(options.begin(), options.end(), [name](const GameOption& option) {
        return name == option.name || (option.shortName != nullptr && name == option.shortName);
    });
    return found == options.end() ? nullptr : &*found;
}

// The word as the user typed it, quoted for a message: Qt takes 8-bit arguments as UTF-8 on Unix and in
// the ANSI code page on Windows.
QByteArray quotedWord(std::string_view word)
{
    const QByteArray bytes(word.data(), static_cast<qsizetype>(word.size()));
#ifdef Q_OS_WIN
    return '\'' + oneLine(QString::fromLocal8Bit(bytes)) + '\'';
#else
    return '\'' + oneLine(QByteArrayView(bytes)) + '\'';
#endif
}

}  // namespace

CommandLine::CommandLine(int argc, char* argv[], const std::vector<GameOption>& gameOptions)
{
    read(argc, argv, gameOptions);
}

void CommandLine::refuse(QByteArray why, int rank)
{
    if (refusal_.isEmpty() || rank < refusalRank_) {
        refusal_ = std::move(why);
        refusalRank_ = rank;
    }
}

void CommandLine::read(int argc, char* argv[], const std::vector<GameOption>& gameOptions)
{
    if (argc > 0) {
        forQt_.push_back({argv[0], 0});
    }
    bool optionsEnded = false;
    // The option word of the last -visual, as typed.
    std::string visualTyped;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // Qt is given every word but the game's own options.
        const std::size_t forQtBefore = forQt_.size();
        forQt_.push_back({argv[i], i});
#ifdef Q_OS_WIN
        // The Windows habit.
        if (!optionsEnded && word == "/?") {
            given_.push_back({"help", std::nullopt, std::string(word)});
            continue;
        }
#endif
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            refuse("unexpected argument " + quotedWord(word), NoOption);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t dashes = word[1] == '-' ? 2 : 1;
        const std::size_t equals = word.find('=', dashes);
        const std::string_view typed = word.substr(0, equals);
        const std::string_view name = typed.substr(dashes);
        if (name.empty()) {
            // "--=x" names no option: the whole word is what was typed.
            refuse("unknown option " + quotedWord(word), UnknownOption);
            continue;
        }
        const GameOption* game = gameOption(name, gameOptions);
        const bool qtWithValue = game == nullptr && isOneOf(name, QtOptionsWithValue);
        if (game == nullptr && !qtWithValue && !isOneOf(name, QtFlags)) {
            refuse("unknown option " + quotedWord(typed), UnknownOption);
            continue;
        }
        const std::string canonical = game != nullptr ? game->name : std::string(name);
        const bool takesValue = game != nullptr ? game->takesValue : qtWithValue;
        if (game != nullptr) {
            forQt_.resize(forQtBefore);
        }
        if (!takesValue) {
            if (equals != std::string_view::npos) {
                refuse("unexpected value after " + quotedWord(typed), ValueFault);
            }
            given_.push_back({canonical, std::nullopt, std::string(typed)});
            continue;
        }
        QByteArray value;
        if (equals != std::string_view::npos) {
            const std::string_view rest = word.substr(equals + 1);
            value = QByteArray(rest.data(), static_cast<qsizetype>(rest.size()));
            if (qtWithValue) {
                forQt_.pop_back();
                std::string& option = parts_.emplace_back(1, '-');
                option.append(name);
                std::string& part = parts_.emplace_back(rest);
                forQt_.insert(forQt_.end(), {{option.data(), i}, {part.data(), i}});
            }
        } else if (i + 1 < argc) {
            // The next argument, whatever it looks like, as Qt reads it: the value of "-title -display=:7"
            // is "-display=:7".
            value = argv[++i];
            if (game == nullptr) {
                forQt_.push_back({argv[i], i});
            }
        } else {
            refuse("missing value after " + quotedWord(typed), ValueFault);
            continue;
        }
        // An empty value is a word left out, as by an unset shell variable: Qt would take "-platform ''"
        // for a plugin of no name, and the others for no setting at all.
        if (qtWithValue && value.isEmpty()) {
            refuse("empty value after " + quotedWord(typed), EmptyValue);
        }
        if (name == "visual") {
            visualTyped = typed;
        }
        given_.push_back({canonical, value, std::string(typed)});
    }

    // Qt's X11 plugin drops an id it cannot read without a word.
    const std::optional<QByteArray> visual = value("visual");
    if (visual && !visual->isEmpty() && !readVisualId(*visual)) {
        refuse(quotedWord(visualTyped) + " takes a visual id, such as 0x21, not "
                + quotedWord(visual->toStdString()),
            NoVisualId);
    }

    refuseUnreadableFiles();

    const bool answersFirst = refusal_.isEmpty() || refusalRank_ >= AnsweredFirst;
    if (answersFirst && isSet("help")) {
        request_ = Request::Help;
    } else if (answersFirst && isSet("version")) {
        request_ = Request::Version;
    } else if (!refusal_.isEmpty()) {
        request_ = Request::Refused;
    }
}

// Every file given, not only the last, which alone Qt reads: the command line is refused as a whole.
void CommandLine::refuseUnreadableFiles()
{
    for (const Given& given : given_) {
        const auto option = std::find_if(std::begin(QtFileOptions), std::end(QtFileOptions),
            [&given](const QtFileOption& known) { return given.name == known.name; });
        if (option == std::end(QtFileOptions) || !given.value || given.value->isEmpty()) {
            continue;
        }
        // As Qt opens it: the 8-bit path as the platform encodes file names, symbolic links followed.
        const QFileInfo file(QString::fromLocal8Bit(*given.value));
        const QByteArray named = quotedWord(given.typed) + " names " + quotedWord(given.value->toStdString());
        if (!file.exists()) {
            refuse(named + ", which is not there", UnreadableFile);
        } else if (!file.isFile()) {
            refuse(named + ", which is no regular file", UnreadableFile);
        } else if (file.size() > option->mostBytes) {
            refuse(named + ", of " + QByteArray::number(file.size()) + " bytes: such a file has at most "
                    + QByteArray::number(option->mostBytes),
                UnreadableFile);
        }
    }
}

bool CommandLine::isSet(std::string_view option) const
{
    return std::any_of(
        given_.begin(), given_.end(), [option](const Given& given) { return given.name == option; });
}

std::optional<QByteArray> CommandLine::value(std::string_view option) const
{
    const auto found = std::find_if(
        given_.rbegin(), given_.rend(), [option](const Given& given) { return given.name == option; });
    return found == given_.rend() ? std::nullopt : found->value;
}

}  // namespace divavadi
