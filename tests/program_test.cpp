#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "maze/maze_generator.h"
#include "shell/mode_sequencer.h"
#include "support/maze_checks.h"
#include "support/route.h"

namespace orbiline {
namespace {

std::string trimmedRow(Program& program, int row) {
  std::string text = program.pc().screen.textRow(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(Program, WithoutTheColourScreenPrintsTwoLinesAndEnds) {
  HeadlessHost::Options options;
  options.colourScreen = false;
  HeadlessHost host(options, parseKeyScript("1{Enter}"));
  Program program(host);

  EXPECT_EQ(program.run(), 1);
  EXPECT_EQ(program.endReason(), EndReason::NoScreen);
  EXPECT_EQ(host.terminal(), "Must have Color/Graphics card!\nreturning to DOS\n");
  EXPECT_FALSE(host.inGraphics());
  EXPECT_FALSE(program.pc().screen.inGraphicsMode());
  EXPECT_TRUE(host.tones().empty());
  // No menu: the keys were never asked for.
  EXPECT_EQ(host.pendingSteps(), 2u);
}

TEST(Program, AnswersThatCountAsZeroQuit) {
  for (std::string_view typed : {"", "0", "quit", "0.4", "-0.4", " 0 "}) {
    HeadlessHost host(HeadlessHost::Options{}, parseKeyScript(std::string(typed) + "{Enter}x"));
    Program program(host);
    EXPECT_EQ(program.run(), 0) << typed;
    EXPECT_EQ(program.endReason(), EndReason::Quit) << typed;
    EXPECT_TRUE(host.tones().empty()) << typed;
    EXPECT_FALSE(host.inGraphics()) << typed;
    EXPECT_FALSE(program.pc().screen.inGraphicsMode()) << typed;
    EXPECT_TRUE(host.terminal().empty()) << typed;
    EXPECT_EQ(host.pendingSteps(), 1u) << typed;
  }
}

TEST(Program, RunThatEndsInGraphicsGivesTheHostItsTextScreenBack) {
  // The script runs dry at the menu prompt.
  HeadlessHost host(HeadlessHost::Options{}, parseKeyScript("4{Enter}"));
  Program program(host);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.endReason(), EndReason::Idle);
  EXPECT_EQ(host.tones().size(), 1u);
  EXPECT_FALSE(host.inGraphics());
  EXPECT_EQ(trimmedRow(program, 1), "--------------- Orbiline --------------");
}

TEST(Program, CtrlBreakInAnAnswerEndsTheRun) {
  HeadlessHost host(HeadlessHost::Options{}, parseKeyScript("2{Enter}1{Ctrl-Break}"));
  Program program(host);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.endReason(), EndReason::Break);
  EXPECT_FALSE(host.inGraphics());
}

TEST(Program, EntryPointRunsOneWholeProgram) {
  HeadlessHost host(HeadlessHost::Options{}, parseKeyScript("0{Enter}"));
  EXPECT_EQ(runProgram(host), 0);
  EXPECT_EQ(host.pendingSteps(), 0u);
}

// One mode on a headless PC, entered as the main loop enters it: on the
// screen the menu has just cleared, in palette 1.
struct ModeBench {
  explicit ModeBench(std::string_view script, RandomSource* random = nullptr)
      : host(quietHost(), parseKeyScript(script)),
        pc(host, random),
        state(std::make_unique<ProgramState>()),
        sequencer(pc, *state) {
    host.watch(frames);
    frames.call = [this](const Picture& picture, std::int64_t) {
      if (picture.palette == 0) sawPalette0 = true;
      if (onFrame) onFrame();
    };
    pc.numbers.seedRandom(kSecond);
    pc.screen.enterGraphicsMode();
    pc.screen.setColours(0, 1);
    pc.screen.clearScreen();
  }

  // Waits for keys long enough for the largest random maze; the tests end
  // each mode themselves, and a mode that misses its end stops at the limit.
  static HeadlessHost::Options quietHost() {
    HeadlessHost::Options options;
    options.idleSeconds = 200;
    options.limitSeconds = 400;
    return options;
  }

  void choose(std::string_view answer, std::int16_t choice, std::int16_t vertices,
              std::int16_t levels) {
    state->menu = MenuState{std::string(answer), choice};
    state->counts = ParameterCounts{vertices, levels};
  }

  std::string row(int r) const {
    std::string text = pc.screen.textRow(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  bool cornersUntouched() const {
    const CornerTable empty{};
    return state->angles.entries == 0 && state->corners.cornerX == empty.cornerX &&
           state->corners.cornerY == empty.cornerY;
  }

  static constexpr int kSecond = 23;
  HeadlessHost host;
  FrameFunction frames;
  VirtualPc pc;
  std::unique_ptr<ProgramState> state;
  ModeSequencer sequencer;
  bool sawPalette0 = false;
  std::function<void()> onFrame;
};

TEST(SolvingMode, ShapeComesFromTheCountsAndTheGoalIsOpened) {
  const struct {
    std::int16_t vertices, levels, maxVertex, maxLevel, goalVertex;
  } cases[] = {{3, 2, 2, 1, 1}, {61, 18, 60, 17, 30}, {10, 5, 9, 4, 4}};
  for (const auto& c : cases) {
    ModeBench bench("{Esc}");
    bench.choose("1", 1, c.vertices, c.levels);
    bench.sequencer.runSolvingMode();
    const MazeShape& shape = bench.state->shape;
    EXPECT_EQ(shape.maxVertex, c.maxVertex) << c.vertices;
    EXPECT_EQ(shape.maxLevel, c.maxLevel) << c.vertices;
    EXPECT_EQ(shape.goalVertex, c.goalVertex) << c.vertices;
    expectPerfectMaze(shape, bench.state->grid, true);
    EXPECT_FALSE(bench.cornersUntouched()) << c.vertices;
  }
}

TEST(SolvingMode, QuestionsAreClearedBeforeTheMazeIsGenerated) {
  ScriptedRandom random;
  ModeBench bench("{Esc}", &random);
  bench.choose("2", 2, 4, 3);
  bench.pc.screen.printText("=== Computer solves the maze ===", true);
  bench.pc.screen.moveTextCursor(4, 1);
  bench.pc.screen.printText("Number of vertices (3 to 61)? 4", true);
  std::vector<std::string> rowsAtFirstDraw;
  random.onDraw = [&] {
    if (rowsAtFirstDraw.empty()) {
      for (int r = 1; r <= 25; ++r) rowsAtFirstDraw.push_back(bench.row(r));
    }
  };
  bench.sequencer.runSolvingMode();
  ASSERT_EQ(rowsAtFirstDraw.size(), 25u);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(rowsAtFirstDraw[r - 1].find("Number"), std::string::npos) << "row " << r;
    EXPECT_EQ(rowsAtFirstDraw[r - 1].find("==="), std::string::npos) << "row " << r;
  }
}

TEST(SolvingMode, EscInPlayReturnsAtOnceWithoutFinaleOrNote) {
  ModeBench bench("{Esc}x");
  bench.choose("1", 1, 8, 4);
  bench.sequencer.runSolvingMode();

  EXPECT_FALSE(bench.sawPalette0);
  EXPECT_EQ(bench.pc.picture.palette, 1);
  EXPECT_EQ(bench.row(1).find("press any"), std::string::npos);
  EXPECT_EQ(bench.row(2).find("key"), std::string::npos);
  // No wait for a key: the one after Esc is still to come.
  EXPECT_EQ(bench.host.pendingSteps(), 1u);
  // The cursor still stands on the start cell, filled with colour 2.
  const std::int16_t x = cellCentreX(bench.state->corners, Cell{0, 0});
  const std::int16_t y = cellCentreY(bench.state->corners, Cell{0, 0});
  EXPECT_EQ(bench.pc.picture.at(x, y), 2);
}

TEST(SolvingMode, CentreGivesTheFinaleThenTheNoteAndAWait) {
  for (const MazeShape shape : {MazeShape{2, 1, 1}, MazeShape{7, 3, 3}}) {
    const std::string route = testing::routeToCentre(ModeBench::kSecond, shape);
    ModeBench bench(route + "kz");
    bench.choose("01", 1, static_cast<std::int16_t>(shape.maxVertex + 1),
                 static_cast<std::int16_t>(shape.maxLevel + 1));
    bench.sequencer.runSolvingMode();

    EXPECT_TRUE(bench.sawPalette0) << route;
    EXPECT_EQ(bench.pc.picture.palette, 0) << route;
    EXPECT_EQ(bench.pc.screen.textRow(1).substr(0, 9), "press any") << route;
    EXPECT_EQ(bench.pc.screen.textRow(2).substr(0, 3), "key") << route;
    EXPECT_EQ(bench.pc.screen.cursorRow(), 3) << route;
    EXPECT_EQ(bench.pc.screen.cursorColumn(), 1) << route;
    // "k" ended the wait; "z" is still to come.
    EXPECT_EQ(bench.host.pendingSteps(), 1u) << route;
  }
}

TEST(SolvingMode, ComputerSolvesWithoutFinaleOrNote) {
  ModeBench bench("kz");
  bench.choose("2", 2, 6, 4);
  bench.sequencer.runSolvingMode();

  EXPECT_FALSE(bench.sawPalette0);
  EXPECT_EQ(bench.pc.picture.palette, 1);
  EXPECT_EQ(bench.row(1).find("press any"), std::string::npos);
  // The solver's own wait took "k".
  EXPECT_EQ(bench.host.pendingSteps(), 1u);
  // Its route starts on the start cell.
  EXPECT_EQ(bench.state->path.entries[0], (Cell{0, 0}));
}

TEST(RandomShow, KeyDuringTheFirstGenerationReturnsBeforeCornersOrDrawing) {
  ModeBench bench("x");
  bench.sequencer.runRandomShow();

  EXPECT_EQ(bench.host.pendingSteps(), 0u);
  EXPECT_TRUE(bench.cornersUntouched());
  EXPECT_FALSE(bench.sawPalette0);
  const MazeShape& shape = bench.state->shape;
  expectPerfectMaze(shape, bench.state->grid, false);
  EXPECT_EQ(bench.row(1).substr(31), "press Esc");
  EXPECT_EQ(bench.row(2).substr(33), "to exit");
  // Only text is on the screen: nothing drawn below the notes but the
  // countdown on row 25.
  bool drawn = false;
  for (int y = 16; y < 192; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) drawn = drawn || bench.pc.picture.at(x, y) != 0;
  }
  EXPECT_FALSE(drawn);
}

// Draws of the show's shape sit among the generator's: cells - 1 + 2 draws a
// maze, so each shape's two fractions are put where its maze begins.
std::vector<float> showFractions(const std::vector<std::pair<float, float>>& shapes) {
  std::vector<float> fractions;
  for (auto [vertexDraw, levelDraw] : shapes) {
    fractions.push_back(vertexDraw);
    fractions.push_back(levelDraw);
    const int maxVertex = floorToInt(vertexDraw * 58.0f) + 3;
    const int maxLevel = floorToInt(levelDraw * 15.0f) + 3;
    fractions.insert(fractions.end(), (maxVertex + 1) * (maxLevel + 1) + 1, 0.0f);
  }
  return fractions;
}

TEST(RandomShow, ShapesSpanFourToSixtyOneVerticesAndFourToEighteenLevels) {
  const float top = SeededRandom::kLargest;
  ScriptedRandom random(showFractions({{0.0f, top}, {top, 0.0f}}));
  ModeBench bench("", &random);
  std::vector<MazeShape> shapes;
  MazeShape lastSeen{0, 0, 0};
  bool typed = false;
  bench.onFrame = [&] {
    const MazeShape now = bench.state->shape;
    if (now.maxVertex != lastSeen.maxVertex || now.maxLevel != lastSeen.maxLevel) {
      shapes.push_back(now);
      lastSeen = now;
    }
    // Stop the show once the second maze is under way.
    if (shapes.size() == 2 && !typed) {
      bench.host.type("x");
      typed = true;
    }
  };
  bench.sequencer.runRandomShow();

  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(shapes[0].maxVertex, 3);
  EXPECT_EQ(shapes[0].maxLevel, 17);
  EXPECT_EQ(shapes[0].goalVertex, 1);
  EXPECT_EQ(shapes[1].maxVertex, 60);
  EXPECT_EQ(shapes[1].maxLevel, 3);
  EXPECT_EQ(shapes[1].goalVertex, 30);
  EXPECT_EQ(random.overruns(), 0u);
  // The key came during the second generation: its corners were never
  // computed, so the table still holds the first maze's.
  expectPerfectMaze(bench.state->shape, bench.state->grid, false);
  HeadlessHost scratchHost;
  VirtualPc scratch(scratchHost);
  AngleTable angles;
  CornerTable firstCorners;
  computeCorners(shapes[0], angles, firstCorners, scratch.screen);
  EXPECT_EQ(bench.state->corners.cornerX, firstCorners.cornerX);
  EXPECT_EQ(bench.state->corners.cornerY, firstCorners.cornerY);
  // The first maze's finale left palette 0; the show selects none of its own.
  EXPECT_EQ(bench.pc.picture.palette, 0);
}

TEST(RandomShow, KeyDuringTheFinaleEndsTheShowAfterTheMosaicWithTheGoalClosed) {
  ModeBench bench("");
  bool typed = false;
  bench.onFrame = [&] {
    if (bench.state->angles.entries != 0 && !typed) {
      bench.host.type("x");
      typed = true;
    }
  };
  bench.sequencer.runRandomShow();

  EXPECT_TRUE(bench.sawPalette0);
  EXPECT_EQ(bench.pc.picture.palette, 0);
  const MazeShape& shape = bench.state->shape;
  EXPECT_GE(shape.maxVertex, 3);
  EXPECT_LE(shape.maxVertex, 60);
  EXPECT_GE(shape.maxLevel, 3);
  EXPECT_LE(shape.maxLevel, 17);
  // Never opened toward the centre, and no one-sided bit on the goal cell.
  expectPerfectMaze(shape, bench.state->grid, false);
  EXPECT_EQ(bench.state->grid.at(Cell{shape.maxLevel, shape.goalVertex}) & kPassageBit[Inward], 0);
  EXPECT_EQ(bench.row(1).substr(31), "press Esc");
  EXPECT_EQ(bench.row(2).substr(33), "to exit");
}

TEST(Program, EveryModeComesBackToTheMenu) {
  // The random show's key comes at its first check; each solving mode ends
  // its own way; the run then quits from the menu.
  const std::string script =
      "3{Enter}x"
      "2{Enter}3{Enter}2{Enter}k"
      "1{Enter}3{Enter}2{Enter} {Esc}"
      "0{Enter}";
  HeadlessHost host(HeadlessHost::Options{}, parseKeyScript(script));
  Program program(host);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.endReason(), EndReason::Quit);
  EXPECT_EQ(host.pendingSteps(), 0u);
  EXPECT_TRUE(host.tones().empty());
  EXPECT_FALSE(host.inGraphics());
}

struct Snapshot {
  Picture picture;
  MazeShape shape;
  PassageGrid grid;
  CornerTable corners;
  std::array<Cell, PathList::kCapacity> path;
};

Snapshot runUntilIdle(int second, std::string_view script) {
  HeadlessHost::Options options;
  options.second = second;
  HeadlessHost host(options, parseKeyScript(script));
  Program program(host);
  program.run();
  EXPECT_EQ(program.endReason(), EndReason::Idle);
  const ProgramState& s = program.state();
  return Snapshot{program.pc().picture, s.shape, s.grid, s.corners, s.path.entries};
}

TEST(Program, SameClockSecondAndKeysGiveTheSamePictureAndState) {
  // The computer solves a maze, then waits for a key until the script runs dry.
  const std::string_view script = "2{Enter}9{Enter}5{Enter}";
  const Snapshot first = runUntilIdle(41, script);
  const Snapshot again = runUntilIdle(41, script);
  EXPECT_EQ(first.picture.pixels, again.picture.pixels);
  EXPECT_EQ(first.grid.masks, again.grid.masks);
  EXPECT_EQ(first.corners.cornerX, again.corners.cornerX);
  EXPECT_EQ(first.corners.cornerY, again.corners.cornerY);
  EXPECT_EQ(first.path, again.path);
  EXPECT_EQ(first.shape.maxVertex, 8);

  const Snapshot otherSecond = runUntilIdle(42, script);
  EXPECT_NE(first.grid.masks, otherSecond.grid.masks);
}

}  // namespace
}  // namespace orbiline
