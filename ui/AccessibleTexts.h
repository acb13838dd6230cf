// Every text the windows give assistive technology beyond their captions, in one place.
#pragma once

#include <QString>

namespace divavadi::spoken {

// The board, as a table of four rows of four cells.
inline QString boardName() { return QStringLiteral("Игровое поле"); }
// One word, so that a screen reader's word-by-word review of a row keeps one word per cell.
inline QString blankName() { return QStringLiteral("Пусто"); }
// A cell's place, %1 its row and %2 its column, each counted from 1.
inline QString cellPlacePattern() { return QStringLiteral("ряд %1, столбец %2"); }
inline QString cellPlace(int row, int column) { return cellPlacePattern().arg(row).arg(column); }
// The winning move, said as the tile's cell is read on any other move, then the prompt's question.
inline QString winningMove(const QString& tile, int row, int column, const QString& question)
{
    return QStringLiteral("%1, %2. %3").arg(tile, cellPlace(row, column), question);
}
// Said on every refused press, as the beep sounds.
inline QString tileCannotMove() { return QStringLiteral("Эту фишку нельзя сдвинуть"); }

inline QString helpProgressName() { return QStringLiteral("Подготовка справки"); }
// The About picture: a fifteen-puzzle board under a dusk sky.
inline QString aboutPictureName() { return QStringLiteral("Пятнашки на фоне вечернего неба"); }

}  // namespace divavadi::spoken
