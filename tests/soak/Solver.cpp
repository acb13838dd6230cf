// The staged breadth-first solver of the soaks.
#include "Solver.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <utility>

namespace soak {

using divavadi::CellCount;
using divavadi::Layout;

// Solves a board by fixing its tiles in seven groups. solve hands each group to placeGroup, which
// searches breadth-first over packed states, replays the path it finds on solve's copy of the
// board and appends the clicked cells. Board, click list and visit tables pass from one group to
// the next, and a group's cells are locked only once it is home, so the order of the groups
// matters.
bool neighbours(int a, int b)
{
    const int rows = std::abs(a / 4 - b / 4);
    const int columns = std::abs(a % 4 - b % 4);
    return rows + columns == 1;
}

namespace {

constexpr int MaxGroup = 3;
// Four bits for the blank and for each of three tiles make 16 bits, so every state is an index
// below 65536 into the tables.
constexpr int StateCount = 1 << (4 * (MaxGroup + 1));

// A state is the blank's cell and the cells of a group's tiles, four bits each.
using State = std::uint32_t;

// With the blank on cell 15 and two tiles on cells 0 and 1 this gives 15 + 0 * 16 + 1 * 256 = 271.
// Slots past `size` stay zero.
State encode(int blank, const std::array<int, MaxGroup>& cells, int size)
{
    State state = static_cast<State>(blank);
    for (int i = 0; i < size; ++i) {
        state |= static_cast<State>(cells[static_cast<std::size_t>(i)]) << (4 * (i + 1));
    }
    return state;
}

int field(State state, int i) { return static_cast<int>((state >> (4 * i)) & 0xFU); }

// Visit marks carry the number of the search that set them, so no search clears the tables.
struct Tables {
    std::array<std::uint32_t, StateCount> visitedIn {};
    std::array<State, StateCount> parent {};
    // Raised before each search, so the zero marks of a fresh table do not pass for visited
    // states.
    std::uint32_t search = 0;
};

// Moves the group's tiles home without touching a locked cell; appends the clicked cells.
bool placeGroup(Layout& board, const std::array<bool, CellCount>& locked,
    const std::array<int, MaxGroup>& tiles, int size, std::vector<int>& clicks, Tables& tables)
{
    int blank = 0;
    std::array<int, MaxGroup> cells {};
    std::array<int, MaxGroup> homes {};
    for (int cell = 0; cell < CellCount; ++cell) {
        const int tile = board[static_cast<std::size_t>(cell)];
        if (tile == 0) {
            blank = cell;
        }
        // Bounded by `size`, because the filler 0 in a group of two would otherwise match the
        // blank.
        for (int i = 0; i < size; ++i) {
            if (tiles[static_cast<std::size_t>(i)] == tile) {
                cells[static_cast<std::size_t>(i)] = cell;
            }
        }
    }
    for (int i = 0; i < size; ++i) {
        homes[static_cast<std::size_t>(i)] = tiles[static_cast<std::size_t>(i)] - 1;
    }
    const auto home = [&](State state) {
        for (int i = 0; i < size; ++i) {
            if (field(state, i + 1) != homes[static_cast<std::size_t>(i)]) {
                return false;
            }
        }
        return true;
    };

    ++tables.search;
    const State start = encode(blank, cells, size);
    std::deque<State> queue {start};
    tables.visitedIn[start] = tables.search;
    State goal = start;
    bool found = home(start);
    while (!found && !queue.empty()) {
        const State state = queue.front();
        queue.pop_front();
        const int from = field(state, 0);
        for (const int step : {-4, -1, 1, 4}) {
            const int to = from + step;
            // The range test alone is not enough: from cell 4 a step of -1 gives cell 3, which
            // lies at the end of the row above.
            if (to < 0 || to >= CellCount || !neighbours(from, to) || locked[static_cast<std::size_t>(to)]) {
                continue;
            }
            State next = (state & ~0xFU) | static_cast<State>(to);
            // A group tile on the target cell trades places with the blank; a tile outside the
            // group is not recorded in the state.
            for (int i = 1; i <= size; ++i) {
                if (field(state, i) == to) {
                    next = (next & ~(0xFU << (4 * i))) | (static_cast<State>(from) << (4 * i));
                }
            }
            if (tables.visitedIn[next] == tables.search) {
                continue;
            }
            tables.visitedIn[next] = tables.search;
            tables.parent[next] = state;
            if (home(next)) {
                goal = next;
                found = true;
                break;
            }
            queue.push_back(next);
        }
    }
    // The board and the clicks are still untouched here, since only the replay below changes them.
    if (!found) {
        return false;
    }

    // Each step's clicked cell is where the blank went.
    std::vector<int> path;
    for (State state = goal; state != start; state = tables.parent[state]) {
        path.push_back(field(state, 0));
    }
    // The parents lead from the goal back to the start, so the clicks are replayed in reverse.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        std::swap(board[static_cast<std::size_t>(blank)], board[static_cast<std::size_t>(*it)]);
        blank = *it;
        clicks.push_back(*it);
    }
    return true;
}

}  // namespace

std::optional<std::vector<int>> solve(Layout tileAtCell)
{
    // Static keeps half a megabyte off the stack; all calls share it, so two must not overlap.
    static Tables tables;
    struct Group {
        std::array<int, MaxGroup> tiles;
        int size;
    };
    // Once the upper rows are locked, the two column pairs leave a two-by-two corner for the last
    // three tiles and the blank.
    constexpr std::array<Group, 7> groups {{
        {{1, 2, 0}, 2},
        {{3, 4, 0}, 2},
        {{5, 6, 0}, 2},
        {{7, 8, 0}, 2},
        {{9, 13, 0}, 2},
        {{10, 14, 0}, 2},
        {{11, 12, 15}, 3},
    }};
    std::array<bool, CellCount> locked {};
    std::vector<int> clicks;
    for (const Group& group : groups) {
        if (!placeGroup(tileAtCell, locked, group.tiles, group.size, clicks, tables)) {
            return std::nullopt;
        }
        for (int i = 0; i < group.size; ++i) {
            locked[static_cast<std::size_t>(group.tiles[static_cast<std::size_t>(i)] - 1)] = true;
        }
    }
    if (tileAtCell != Solved) {
        return std::nullopt;
    }
    return clicks;
}

}  // namespace soak
