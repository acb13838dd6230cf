// The help-wait sequence's pace: the bar's step, its two tick intervals and where the second begins.
#pragma once

namespace divavadi::help {

constexpr int Step = 5;
constexpr int Full = 100;
// Milliseconds between ticks: the first interval until the bar reaches SpeedUpAt, the second from there on.
constexpr int StartInterval = 200;
constexpr int FastInterval = 140;
constexpr int SpeedUpAt = 60;

}  // namespace divavadi::help
