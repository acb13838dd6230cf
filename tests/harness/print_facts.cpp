// Prints what the game's code owns and the scripts and Python clients need, as lines NAME='value' that bash
// can source and Python can split with shlex: the build writes them to facts.sh, which x-session.sh reads.
// usage: print_facts FILE
#include "AccessibleTexts.h"
#include "Board.h"
#include "BoardGeometry.h"
#include "HelpTiming.h"
#include "WindowTexts.h"

#include <QString>

#include <cstdio>

namespace {

// Single quotes keep every byte but the quote itself, which closes, is escaped and reopens.
std::FILE* out = nullptr;

void print(const char* name, const QString& value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    std::fprintf(out, "%s='%s'\n", name, quoted.toUtf8().constData());
}

void print(const char* name, int value) { std::fprintf(out, "%s=%d\n", name, value); }

}  // namespace

int main(int argc, char* argv[])
{
    using namespace divavadi;
    if (argc != 2) {
        std::fputs("usage: print_facts FILE\n", stderr);
        return 2;
    }
    out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    print("MAIN_TITLE", mainWindowTitle());
    print("HELP_TITLE", helpWindowTitle());
    print("ABOUT_TITLE", aboutWindowTitle());
    print("JOKE_TITLE", jokeBoxTitle());
    print("PROMPT_TITLE", winPromptTitle());
    // %1 stands for the count of clicks.
    print("WIN_PROMPT", winPromptSentence());
    // With the & before each access key.
    print("PROMPT_YES", winPromptYes());
    print("PROMPT_NO", winPromptNo());

    print("BOARD_NAME", spoken::boardName());
    print("BLANK_NAME", spoken::blankName());
    // %1 is the row, %2 the column, each from 1.
    print("CELL_PLACE", spoken::cellPlacePattern());
    print("TILE_REFUSED", spoken::tileCannotMove());
    print("HELP_PROGRESS_NAME", spoken::helpProgressName());
    print("ABOUT_PICTURE_NAME", spoken::aboutPictureName());

    print("CLIENT_WIDTH", ClientWidth);
    print("CLIENT_HEIGHT", ClientHeight);
    print("CELL_SIZE", CellSize);
    print("BOARD_ORIGIN", BoardOrigin);
    print("BOARD_SIDE", BoardSide);

    print("HELP_STEP", help::Step);
    print("HELP_FULL", help::Full);
    print("HELP_START_INTERVAL", help::StartInterval);
    print("HELP_FAST_INTERVAL", help::FastInterval);
    print("HELP_SPEED_UP_AT", help::SpeedUpAt);
    const bool written = std::ferror(out) == 0;
    return std::fclose(out) == 0 && written ? 0 : 1;
}
