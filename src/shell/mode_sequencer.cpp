#include "shell/mode_sequencer.h"

#include "platform/numbers.h"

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
  shape.goalVertex = goalVertexOf(shape.maxVertex);
  // The maze itself follows once the generator, the drawing and the solvers
  // are in; until then the mode ends with its shape known.
}

void ModeSequencer::runRandomShow() {
  // Comes with the generator and the finale.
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
