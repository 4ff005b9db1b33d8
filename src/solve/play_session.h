#pragma once

#include <array>
#include <cstdint>

#include "maze/passage_grid.h"
#include "platform/keyboard.h"
#include "render/maze_renderer.h"

namespace orbiline {

// Saved play positions (two entries each) and the solver's search frames
// (four entries each).  Play stores at most 500 positions; the storage holds
// a search frame for every cell of the largest maze, so no search can write
// past it.
struct PositionStack {
  static constexpr int kPlayLimit = 999;  // pushPosition refuses once count is above this
  static constexpr int kCapacity = 4 * kGridLevels * kGridVertices;
  std::array<std::int16_t, kCapacity> entries{};
  std::int16_t count = 0;

  void push(std::int16_t value) { entries[count++] = value; }
  std::int16_t pop() { return entries[--count]; }
};

// What a game of play did, for those outside the program who count it (a
// clock, a move count): it changes nothing the program draws or when.
struct PlayTally {
  std::uint32_t game = 0;      // one more for each game begun
  bool started = false;        // the player has pressed a key in this game
  std::uint32_t moves = 0;     // the cursor went into another cell (or the centre)
  bool centreReached = false;  // the game was won
  bool givenUp = false;        // Esc ended it
};

// The user's walk through a drawn maze with the arrow keys.  The cursor's
// cell is the caller's (the program keeps it with the rest of its state);
// only play moves it while a game runs.
class PlaySession {
 public:
  PlaySession(MazeRenderer& renderer, KeyboardServices& keyboard, PositionStack& stack,
              Cell& cursor, PlayTally& tally);

  void runPlaySession();
  void handlePlayKey();
  void drawCursor();
  void pushPosition();
  void popPosition();

  // Refreshes each half of the cursor's blink stays on the screen.
  static constexpr int kBlinkFrames = 4;

  bool centreReached() const { return centreReached_; }
  bool quitRequested() const { return quitRequested_; }

 private:
  void holdBlink();

  MazeRenderer& renderer_;
  KeyboardServices& keyboard_;
  PositionStack& stack_;
  Cell& cursor_;
  PlayTally& tally_;
  Cell proposedCell_;
  bool centreReached_ = false;
  bool quitRequested_ = false;
};

}  // namespace orbiline
