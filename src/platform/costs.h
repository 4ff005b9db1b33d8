#pragma once

#include <cstdint>

// What each service of the virtual PC costs in virtual time, in nanoseconds.
// The program itself never waits: these costs are what make its effects (the
// spreading flood, the blinking cursor, the countdown) last long enough to be
// seen at 60 frames a second, in the proportions the original machine gave
// them.  This file is the only place that sets the pace.
//
// First estimates, to be calibrated against the original machine: an
// interpreted statement of a few hundred microseconds, lines and fills some
// microseconds to tens of microseconds a pixel.  Lines and fills charge pixel
// by pixel as they draw, so a frame boundary can fall inside one.
namespace orbiline::costs {

inline constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// One interpreted statement: the fixed cost of every service call.
inline constexpr std::int64_t kStatement = 200'000;
// One pixel set by a line.
inline constexpr std::int64_t kLinePixel = 20'000;
// One horizontal span found by a flood fill, and one pixel it paints.
inline constexpr std::int64_t kFillSpan = 60'000;
inline constexpr std::int64_t kFillPixel = 6'000;
// One character printed (on either screen), and one toggle of the typing
// block.
inline constexpr std::int64_t kCharacter = 150'000;
// Clearing or scrolling the screen (also the clear of a mode switch).
inline constexpr std::int64_t kClear = 2'000'000;
// One look at the keyboard.
inline constexpr std::int64_t kPoll = 1'000'000;
// One draw of the random numbers or one arithmetic step of the program.
inline constexpr std::int64_t kArithmetic = 50'000;

}  // namespace orbiline::costs
