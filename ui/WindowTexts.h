// The windows' titles and the play-again question: the texts a player reads first, which the tests and the
// session scripts find the windows by (the scripts through the build's facts.sh, from print_facts).
#pragma once

#include <QString>

namespace divavadi {

inline QString mainWindowTitle() { return QStringLiteral("Така собі Іграшка..."); }
inline QString helpWindowTitle() { return QStringLiteral("Подождите..."); }
inline QString aboutWindowTitle() { return QStringLiteral("О Программе"); }
// The help's joke box keeps the English title it always had.
inline QString jokeBoxTitle() { return QStringLiteral("Information"); }
inline QString winPromptTitle() { return QStringLiteral("Confirm"); }
// %1 is the count of clicks; the word stays "ходов" whatever the number.
inline QString winPromptSentence() { return QStringLiteral("Вы сделали %1 ходов. Хотите сыграть еще?"); }

// The question's two buttons, with their access keys.
inline QString winPromptYes() { return QStringLiteral("&Yes"); }
inline QString winPromptNo() { return QStringLiteral("&No"); }

// The play-again question for a game won in `moveCount` clicks.
inline QString winPromptText(int moveCount) { return winPromptSentence().arg(moveCount); }

}  // namespace divavadi
