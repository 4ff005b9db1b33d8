#include "shell/mode_sequencer.h"

#include "maze/maze_generator.h"
#include "platform/numbers.h"
#include "render/finale_animation.h"
#include "render/maze_renderer.h"

namespace orbiline {

namespace {

// The goal lies half way round the innermost level; halved in single
// precision and floored.
std::int16_t goalVertexOf(std::int16_t maxVertex) {
  return static_cast<std::int16_t>(floorToInt(static_cast<float>(maxVertex) * 0.5f));
}

}  // namespace

ModeSequencer::ModeSequencer(VirtualPc& pc, ProgramState& state) : pc_(pc), state_(state) {}

void ModeSequencer::runProgram() {
  MainMenu menu(pc_, state_.menu);
  ParameterEntry entry(pc_, state_.menu, state_.counts);
  menu.startUp();
  for (;;) {
    menu.runMainMenu();
    switch (state_.menu.menuChoice) {
      case 0:
        menu.quitProgram();
      case 1:
      case 2:
        entry.enterParameters();
        runSolvingMode();
        break;
      default:
        runRandomShow();
        break;
    }
  }
}

void ModeSequencer::runSolvingMode() {
  MazeShape& shape = state_.shape;
  shape.maxVertex = static_cast<std::int16_t>(state_.counts.vertexCount - 1);
  shape.maxLevel = static_cast<std::int16_t>(state_.counts.levelCount - 1);
  pc_.screen.clearScreen();
  generateMaze(shape, state_.grid, pc_.numbers, pc_.screen);
  shape.goalVertex = goalVertexOf(shape.maxVertex);
  openGoal(shape, state_.grid);
  computeCorners(shape, state_.angles, state_.corners, pc_.screen);
  MazeRenderer renderer(pc_.screen, shape, state_.grid, state_.corners);
  renderer.drawNewMaze();

  if (state_.menu.menuChoice == 2) {
    AutoSolver(renderer, pc_.keyboard, state_.stack, state_.path, state_.currentCell)
        .runAutoSolver();
    return;
  }
  PlaySession play(renderer, pc_.keyboard, state_.stack, state_.currentCell, state_.tally);
  play.runPlaySession();
  if (play.quitRequested()) return;

  runFinale(renderer);
  pc_.screen.moveTextCursor(1, 1);
  pc_.screen.printText("press any");
  pc_.screen.moveTextCursor(2, 1);
  pc_.screen.printText("key", true);
  waitForKey(pc_.keyboard);
}

void ModeSequencer::runRandomShow() {
  MazeShape& shape = state_.shape;
  MazeRenderer renderer(pc_.screen, shape, state_.grid, state_.corners);
  for (;;) {
    // The two draws in this order; the results are highest indices already,
    // so the show never builds 3 vertices or fewer than 4 levels.
    shape.maxVertex = static_cast<std::int16_t>(floorToInt(pc_.numbers.nextRandom() * 58.0f) + 3);
    shape.maxLevel = static_cast<std::int16_t>(floorToInt(pc_.numbers.nextRandom() * 15.0f) + 3);
    shape.goalVertex = goalVertexOf(shape.maxVertex);
    printExitNote();
    // The goal stays closed toward the centre: the show has no one to walk in.
    generateMaze(shape, state_.grid, pc_.numbers, pc_.screen);
    if (!pc_.keyboard.pollKey().empty()) return;
    printExitNote();
    computeCorners(shape, state_.angles, state_.corners, pc_.screen);
    pc_.screen.clearScreen();
    printExitNote();
    runFinale(renderer);
    if (!pc_.keyboard.pollKey().empty()) return;
  }
}

void ModeSequencer::printExitNote() {
  // Both lines end in column 40.
  pc_.screen.moveTextCursor(1, 32);
  pc_.screen.printText("press Esc");
  pc_.screen.moveTextCursor(2, 34);
  pc_.screen.printText("to exit");
}

Program::Program(Host& host, RandomSource* randomOverride)
    : pc_(std::make_unique<VirtualPc>(host, randomOverride)),
      state_(std::make_unique<ProgramState>()) {}

Program::~Program() = default;

int Program::run() {
  try {
    ModeSequencer(*pc_, *state_).runProgram();
  } catch (const RunEnded& ended) {
    endReason_ = ended.reason();
    // A run may end anywhere (a closed window, Ctrl-Break in an answer): give
    // the host back the text screen it started with.
    if (pc_->screen.inGraphicsMode()) pc_->host.leaveGraphics();
    return ended.exitStatus();
  }
}

int runProgram(Host& host) { return Program(host).run(); }

}  // namespace orbiline
