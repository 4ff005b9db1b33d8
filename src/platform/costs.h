#pragma once

#include <cstdint>

// What each service of the virtual PC costs in virtual time, in nanoseconds.
// The program itself never waits: these costs are what make its effects (the
// spreading flood, the blinking cursor, the countdown) last long enough to be
// seen at 60 frames a second, in the proportions the original machine gave
// them.  This file is the only place that sets the pace.
//
// Calibrated with orbiline-pace (bench/pace.cpp), which measures every
// visible effect in virtual seconds against the pace it should have: the
// countdown of the largest maze about 2.7 s, its walls drawn in about 1.4 s
// over some 85 frames, each of the finale's four floods spreading over more
// than 25 frames, the menu up in 0.2 s.  A character is dear (the adapter's
// BIOS drew text into graphics bit by bit), a pixel of a line dearer than a
// pixel of a fill (a fill sets a whole span at a time).  Lines and fills
// charge as they draw, so a frame boundary can fall inside one.  Run
// orbiline-pace after any change here.
namespace orbiline::costs {

inline constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// One interpreted statement: the fixed cost of every service call.
inline constexpr std::int64_t kStatement = 200'000;
// One pixel set by a line.
inline constexpr std::int64_t kLinePixel = 60'000;
// One horizontal span found by a flood fill, and one pixel it paints.
inline constexpr std::int64_t kFillSpan = 60'000;
inline constexpr std::int64_t kFillPixel = 6'000;
// One character printed (on either screen), and one toggle of the typing
// block.
inline constexpr std::int64_t kCharacter = 400'000;
// Clearing or scrolling the screen (also the clear of a mode switch).
inline constexpr std::int64_t kClear = 2'000'000;
// One look at the keyboard.
inline constexpr std::int64_t kPoll = 1'000'000;
// One draw of the random numbers or one arithmetic step of the program.
inline constexpr std::int64_t kArithmetic = 50'000;

}  // namespace orbiline::costs
