#pragma once

#include <memory>

#include "maze/passage_grid.h"
#include "platform/host.h"
#include "platform/virtual_pc.h"
#include "render/ring_geometry.h"
#include "shell/main_menu.h"
#include "shell/parameter_entry.h"
#include "solve/auto_solver.h"
#include "solve/play_session.h"

namespace orbiline {

// Everything the program keeps for the whole run, fixed in size and
// overwritten by each maze.
struct ProgramState {
  MenuState menu;
  ParameterCounts counts;
  MazeShape shape;
  PassageGrid grid;
  // The play cursor, or the cell the solver's search stands on; play and the
  // solver are handed it and never run at the same time.
  Cell currentCell;
  AngleTable angles;
  CornerTable corners;
  PositionStack stack;
  PathList path;
  PlayTally tally;
};

// The main loop and the order of work in each menu mode.
class ModeSequencer {
 public:
  ModeSequencer(VirtualPc& pc, ProgramState& state);

  // Runs until the run ends; throws RunEnded.
  [[noreturn]] void runProgram();
  void runSolvingMode();
  void runRandomShow();
  void printExitNote();

 private:
  VirtualPc& pc_;
  ProgramState& state_;
};

// One whole program on a host: its virtual PC and the state of its run.  The
// replay tool and the tests look inside after the run.
class Program {
 public:
  explicit Program(Host& host, RandomSource* randomOverride = nullptr);
  ~Program();

  // Runs the program until its run ends; returns the exit status.
  int run();
  // Why the run ended (meaningful after run()).
  EndReason endReason() const { return endReason_; }

  VirtualPc& pc() { return *pc_; }
  ProgramState& state() { return *state_; }
  const VirtualPc& pc() const { return *pc_; }
  const ProgramState& state() const { return *state_; }

 private:
  std::unique_ptr<VirtualPc> pc_;
  std::unique_ptr<ProgramState> state_;
  EndReason endReason_ = EndReason::Quit;
};

// Builds one program on `host`, runs it to its end and returns the exit
// status.
int runProgram(Host& host);

}  // namespace orbiline
