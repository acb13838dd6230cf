// The command line, read once before the application object exists: the game's options, Qt's, and refusals.
#pragma once

#include <QByteArray>

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace divavadi {

// Exit code for a command line the game does not understand.
inline constexpr int UsageExitCode = 2;

// One of the game's own options, named without its dashes; it takes one dash or two, and a value as
// "--name=value" or "--name value".
struct GameOption {
    const char* name;
    const char* shortName;
    bool takesValue;
};

// The game's own: --help (-h) and --version (-v).
extern const std::vector<GameOption> GameOptions;

// A word for the application object, and the caller's argument it comes from.
struct QtWord {
    char* text;
    int origin;
};

// Every argument, read as QCommandLineParser reads long options: "-name" or "--name", a value after '=' or
// as the next argument whatever it looks like, "--" ending the options. Qt's own options (QtOptions.h) are
// known as the game's are. The words are kept as the caller gave them, so the object must outlive the
// application object, which keeps pointers into them.
class CommandLine {
public:
    enum class Request { Play, Help, Version, Refused };

    CommandLine(int argc, char* argv[], const std::vector<GameOption>& gameOptions = GameOptions);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    Request request() const { return request_; }

    // Why the command line is refused, as a phrase quoting what was typed with every control, line separator
    // and format character escaped (OneLine.h); empty unless request() is Refused. The first fault wins in
    // this order: an unknown option, a value missing or given to an option that takes none, an empty value
    // for one of Qt's options, a -visual id that is no number, a file for Qt that is not there, is no regular
    // file or is larger than QtFileOptions allows (QtOptions.h), an argument that is no option.
    const QByteArray& refusal() const { return refusal_; }

    // Whether OPTION (one of the game's or Qt's, without dashes) was given, and the value it was given
    // last, as typed.
    bool isSet(std::string_view option) const;
    std::optional<QByteArray> value(std::string_view option) const;

    // The words for the application object: a Qt option with a value typed as "-name=value" or
    // "--name=value" becomes "-name" "value", the only form Qt reads for most of them; every other word
    // stays as it was given.
    const std::vector<QtWord>& forQt() const { return forQt_; }

private:
    struct Given {
        std::string name;
        std::optional<QByteArray> value;
        // The option as typed, dashes and all.
        std::string typed;
    };

    void read(int argc, char* argv[], const std::vector<GameOption>& gameOptions);
    void refuse(QByteArray why, int rank);
    void refuseUnreadableFiles();

    Request request_ = Request::Play;
    QByteArray refusal_;
    int refusalRank_ = 0;
    std::vector<Given> given_;
    std::vector<QtWord> forQt_;
    // The halves of split options; a deque, as Qt keeps pointers into them.
    std::deque<std::string> parts_;
};

}  // namespace divavadi
