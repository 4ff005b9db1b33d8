#pragma once

namespace orbiline {

// The maze's colours, as indices into the current palette.  Walls are always
// colour 3, so every fill that stops at walls names it as its border.
inline constexpr int kBackground = 0;
inline constexpr int kMarkColour = 2;  // the cursor and the solver's cells
inline constexpr int kWallColour = 3;

// The mosaic cycles through all four colours, black included.
inline constexpr int kColourCount = 4;

}  // namespace orbiline
