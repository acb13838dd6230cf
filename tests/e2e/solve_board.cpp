// Prints, one a line, the cells to press that solve the board given as arguments: the soaks' own solver.
#include "BoardText.h"
#include "Solver.h"

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    std::string text;
    for (int i = 1; i < argc; ++i) {
        text += argv[i];
        text += ' ';
    }
    const auto layout = divavadi::parseBoard(text);
    if (!layout) {
        std::fprintf(stderr, "usage: solve_board 5 7 8 15 / 13 2 3 6 / 12 11 4 1 / . 14 9 10\n");
        return 2;
    }
    const auto cells = soak::solve(*layout);
    if (!cells) {
        std::fprintf(stderr, "solve_board: no slides solve %s\n", text.c_str());
        return 1;
    }
    for (const int cell : *cells) {
        std::printf("%d\n", cell);
    }
    return 0;
}
