#include "solve/play_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/maze_checks.h"
#include "support/solve_stage.h"

namespace orbiline {
namespace {

// Keys with a pause after each (and one before the first), long enough for
// every cursor position to be seen in a shown frame.
std::string spaced(const std::vector<std::string>& keys, double pause = 0.1) {
  const std::string gap = "{pause:" + std::to_string(pause) + "}";
  std::string script = "{pause:0.5}";
  for (const std::string& key : keys) script += key + gap;
  return script;
}

// Maze A, drawn, with a play session on it.
struct PlayStage {
  explicit PlayStage(std::string_view script) : stage(3, 2, script) {
    carveMazeA(stage);
    stage.draw();
    EXPECT_TRUE(isPerfectMaze(stage.shape, stage.grid, true));
  }

  SolveStage stage;
  PlayTally tally;
  PlaySession play{stage.renderer, stage.pc.keyboard, stage.stack, stage.currentCell, tally};
};

// The cursor's cell in each shown frame (the one cell filled wholly with
// colour 2, or none), each change recorded once with its virtual time.
class CursorTrack {
 public:
  struct Entry {
    std::optional<Cell> cell;
    std::int64_t time = 0;
  };

  explicit CursorTrack(SolveStage& stage) : interiors_(stage) {
    stage.onFrame.call = [this](const Picture& picture, std::int64_t time) {
      const std::vector<Cell> filled = interiors_.filled(picture);
      EXPECT_LE(filled.size(), 1u) << "more than one cursor at " << time;
      std::optional<Cell> cell;
      if (filled.size() == 1) cell = filled.front();
      if (entries_.empty() || entries_.back().cell != cell) entries_.push_back({cell, time});
    };
  }

  const std::vector<Entry>& entries() const { return entries_; }
  const CellInteriors& interiors() const { return interiors_; }

  // The cursor's cells in order, from `since` on.
  std::vector<Cell> cells(std::int64_t since = 0) const {
    std::vector<Cell> result;
    for (const Entry& e : entries_) {
      if (e.cell && e.time >= since) result.push_back(*e.cell);
    }
    return result;
  }
  // Whether the cursor vanished (was erased) after it had first been drawn.
  bool everErased() const {
    bool drawn = false;
    for (const Entry& e : entries_) {
      if (e.cell) drawn = true;
      if (drawn && !e.cell) return true;
    }
    return false;
  }

 private:
  CellInteriors interiors_;
  std::vector<Entry> entries_;
};

TEST(PlaySession, ArrowsMoveInMazeDirectionsOnlyThroughOpenSidesAndOtherKeysDoNothing) {
  struct Case {
    const char* what;
    const char* script;
    Cell end;
    std::size_t beeps;
  };
  const std::vector<Case> cases{
      {"Esc at once", "{Esc}", cellAt(0, 0), 0},
      {"Up on level 0", "{Up}{Esc}", cellAt(0, 0), 0},
      {"Down through a wall", "{Down}{Esc}", cellAt(0, 0), 0},
      {"Right is clockwise", "{Right}{Esc}", cellAt(0, 1), 0},
      {"Left from vertex 0 across the seam", "{Left}{Esc}", cellAt(0, 3), 0},
      {"Right from the last vertex across the seam", "{Left}{Left}{Down}{Right}{Right}{Esc}",
       cellAt(1, 0), 0},
      {"Up back to level 0", "{Left}{Left}{Down}{Up}{Esc}", cellAt(0, 2), 0},
      {"Down on an innermost cell that is not the goal",
       "{Left}{Left}{Down}{Right}{Right}{Down}{Down}{Esc}", cellAt(2, 0), 0},
      {"Down beyond the goal", "{Left}{Left}{Down}{Right}{Right}{Down}{Right}{Right}{Down}{Esc}",
       cellAt(2, 2), 0},
      {"R on an empty stack", "R{Esc}", cellAt(0, 0), 1},
      {"S, a move, R", "S{Left}R{Esc}", cellAt(0, 0), 0},
      {"s and r", "s{Left}r{Esc}", cellAt(0, 0), 0},
      {"a restored cell is a jump, not a step", "{Left}{Left}S{Right}{Right}{Right}R{Esc}",
       cellAt(0, 2), 0},
      {"a second R goes to the position saved before", "S{Left}S{Left}RR{Esc}", cellAt(0, 0), 0},
      {"the same cell saved twice", "SS{Left}RRR{Esc}", cellAt(0, 0), 1},
      {"keys without a meaning", "{Enter}x1KMHPq {Tab}{Backspace}{Home}{End}{PgDn}{Ins}{F1}{Esc}",
       cellAt(0, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayStage p(c.script);
    CellInteriors interiors(p.stage);
    p.play.runPlaySession();
    EXPECT_TRUE(p.play.quitRequested());
    EXPECT_FALSE(p.play.centreReached());
    EXPECT_EQ(p.stage.currentCell, c.end) << describe(p.stage.currentCell);
    EXPECT_EQ(p.stage.host.tones().size(), c.beeps);
    // The cursor stays drawn where play ended, and nowhere else.
    EXPECT_EQ(describe(interiors.filled(p.stage.pc.picture)), describe(std::vector<Cell>{c.end}));
    EXPECT_EQ(p.stage.host.pendingSteps(), 0u);
  }
}

TEST(PlaySession, EscLeavesTheCursorFilledWithItsClosedSidesLit) {
  PlayStage p("{Left}{Left}{Down}{Esc}");
  p.play.runPlaySession();
  ASSERT_EQ(p.stage.currentCell, cellAt(1, 2));
  EXPECT_TRUE(matchesGolden(p.stage.pc.picture, "solver_play_cursor"));
  // Lighting the closed sides again changes nothing: they already are lit.
  const Picture atEsc = p.stage.pc.picture;
  p.stage.renderer.drawWalls(p.stage.currentCell, 3);
  EXPECT_EQ(p.stage.pc.picture.pixels, atEsc.pixels);
}

TEST(PlaySession, DownOnTheGoalCellClearsItAndEndsPlayInTheCentre) {
  PlayStage p("{Left}{Left}{Down}{Right}{Right}{Down}{Right}{Down}{Esc}");
  p.play.runPlaySession();
  EXPECT_TRUE(p.play.centreReached());
  EXPECT_FALSE(p.play.quitRequested());
  EXPECT_EQ(p.stage.currentCell, cellAt(3, 1));
  // The goal cell was cleared and no cursor was drawn beyond it.
  const auto& pixels = p.stage.pc.picture.pixels;
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 2), 0);
  // Play ended at once: the Esc after the last step is still to be typed.
  EXPECT_EQ(p.stage.host.pendingSteps(), 1u);
}

TEST(PlaySession, FiveHundredPositionsAreKeptAndComeBackInReverseOrder) {
  // Walk to and fro along the route from the start, saving before each step.
  const std::vector<Cell> walk{cellAt(0, 0), cellAt(0, 3), cellAt(0, 2), cellAt(1, 2),
                               cellAt(1, 3), cellAt(1, 0), cellAt(2, 0)};
  const std::vector<std::string> forward{"{Left}",  "{Left}",  "{Down}",
                                         "{Right}", "{Right}", "{Down}"};
  const std::vector<std::string> backward{"{Right}", "{Right}", "{Up}", "{Left}", "{Left}", "{Up}"};
  std::string walkScript;
  std::vector<Cell> saved;
  std::size_t at = 0;
  bool outward = false;
  for (int i = 0; i < 500; ++i) {
    walkScript += i % 2 ? "s" : "S";
    saved.push_back(walk[at]);
    if (at == 0) outward = false;
    if (at == walk.size() - 1) outward = true;
    walkScript += outward ? backward[at - 1] : forward[at];
    at = outward ? at - 1 : at + 1;
  }
  walkScript += "S";  // the 501st
  std::vector<std::string> restoring;
  for (int i = 0; i < 500; ++i) restoring.push_back(i % 2 ? "r" : "R");
  restoring.push_back("R");  // one more than was saved
  restoring.push_back("{Esc}");

  PlayStage p(walkScript + spaced(restoring, 0.15));
  CursorTrack track(p.stage);
  // Follow the cursor from the first beep on.
  p.stage.onFrame.call = [&p, record = p.stage.onFrame.call](const Picture& picture,
                                                             std::int64_t time) {
    if (!p.stage.host.tones().empty()) record(picture, time);
  };
  p.play.runPlaySession();

  const auto& tones = p.stage.host.tones();
  ASSERT_EQ(tones.size(), 2u);
  for (const auto& tone : tones) EXPECT_EQ(tone.hz, 800);
  // From where the walk ended, each R takes the cursor to the position saved
  // before, back to the start.
  std::vector<Cell> expected{walk[at]};
  expected.insert(expected.end(), saved.rbegin(), saved.rend());
  EXPECT_EQ(describe(track.cells()), describe(expected));
  EXPECT_EQ(p.stage.stack.count, 0);
  EXPECT_EQ(p.stage.currentCell, cellAt(0, 0));
}

TEST(PlaySession, ARestoreOfTheCursorsOwnCellRedrawsNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::vector<Cell> cursor;
    bool erased;
  };
  const std::vector<Case> cases{
      {"S then R", {"S", "R", "{Esc}"}, {cellAt(0, 0)}, false},
      {"s then r", {"s", "r", "{Esc}"}, {cellAt(0, 0)}, false},
      {"a refused R", {"R", "{Esc}"}, {cellAt(0, 0)}, false},
      {"a blocked arrow", {"{Up}", "{Down}", "{Esc}"}, {cellAt(0, 0)}, false},
      {"S, a move, R",
       {"S", "{Left}", "R", "{Esc}"},
       {cellAt(0, 0), cellAt(0, 3), cellAt(0, 0)},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayStage p(spaced(c.keys));
    CursorTrack track(p.stage);
    p.play.runPlaySession();
    EXPECT_EQ(describe(track.cells()), describe(c.cursor));
    EXPECT_EQ(track.everErased(), c.erased);
  }
}

TEST(PlaySession, KeysTypedAheadAreTakenOnePerPassInTheOrderTyped) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    Cell end;
  };
  const std::string left(keys::kLeft), right(keys::kRight), down(keys::kDown);
  const std::vector<Case> cases{
      // In reverse order the first Down would meet a wall and the cursor
      // would end on (0, 2).
      {"moves", {left, down, left, down}, cellAt(1, 2)},
      {"save, move, restore", {"S", left, left, "R", right}, cellAt(0, 1)},
      {"restore before the save", {"R", "S", right}, cellAt(0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayStage p("{Esc}");
    for (const std::string& key : c.typed) ASSERT_TRUE(p.stage.pc.keys.push(key));
    p.play.runPlaySession();
    EXPECT_TRUE(p.play.quitRequested());
    EXPECT_EQ(p.stage.currentCell, c.end) << describe(p.stage.currentCell);
  }
}

TEST(PlaySession, TheClosedSidesBlinkWhileTheCursorStands) {
  PlayStage p("x{pause:1}{Esc}");
  std::vector<Picture> standing;
  p.stage.onFrame.call = [&](const Picture& picture, std::int64_t) {
    // From the first key on the cursor stands until Esc.
    if (p.stage.host.pendingSteps() < 3) standing.push_back(picture);
  };
  p.play.runPlaySession();
  const Picture lit = p.stage.pc.picture;
  p.stage.renderer.drawWalls(p.stage.currentCell, 0);
  const Picture dark = p.stage.pc.picture;
  ASSERT_NE(lit.pixels, dark.pixels);

  ASSERT_GT(standing.size(), 30u);
  int litFrames = 0, darkFrames = 0;
  for (const Picture& frame : standing) {
    litFrames += frame.pixels == lit.pixels;
    darkFrames += frame.pixels == dark.pixels;
    // Every frame shows each of those pixels either lit or dark.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
      ASSERT_TRUE(frame.pixels[i] == lit.pixels[i] || frame.pixels[i] == dark.pixels[i]) << i;
    }
  }
  EXPECT_GT(litFrames, 0);
  EXPECT_GT(darkFrames, 0);
}

TEST(PlaySession, EachGameStartsWithAnEmptyStack) {
  PlayStage p("S{Left}S{Esc}R{Esc}");
  p.play.runPlaySession();
  EXPECT_EQ(p.stage.stack.count, 4);
  p.play.runPlaySession();
  EXPECT_EQ(p.stage.host.tones().size(), 1u);
  EXPECT_EQ(p.stage.currentCell, cellAt(0, 0));
}

}  // namespace
}  // namespace orbiline
