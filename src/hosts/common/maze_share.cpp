/*
 * Follows a run by its count of random draws, and turns a maze's three answers into typed keys, a
 * page query or a command line. After each frame ShareOffer takes a glance at the program and
 * hands it to MazeShareWatch, a state machine whose stages only move forward. The callback runs
 * only on the frames where the offer appears or goes.
 */
#include "hosts/common/maze_share.h"

#include "platform/pc_keys.h"

namespace orbiline {

MazeShareWatch::Change MazeShareWatch::look(const RunGlance& glance) {
  switch (stage_) {
    case Stage::BeforeFirstDraw:
      if (glance.randomDraws == 0) return Change::None;
      // The first draw of the run: both counts were accepted before the
      // generator began, so they are this maze's.
      if (glance.menuChoice != 1 && glance.menuChoice != 2) {
        stage_ = Stage::Over;
        return Change::None;
      }
      // With 3 vertices and 2 levels there are 6 cells: two draws for the first and five for the
      // passages make 7, which is 3 * 2 + 1.
      building_ = {glance.menuChoice, glance.vertexCount, glance.levelCount};
      // The first cell, then one draw for each passage: one fewer than cells.
      drawsWhenBuilt_ = static_cast<std::uint64_t>(glance.vertexCount) *
                            static_cast<std::uint64_t>(glance.levelCount) +
                        1;
      stage_ = Stage::Building;
      // The same glance may already hold the finished maze's count, so it is tested now and not a
      // frame later.
      [[fallthrough]];
    case Stage::Building:
      if (glance.randomDraws < drawsWhenBuilt_) return Change::None;
      if (glance.randomDraws > drawsWhenBuilt_) {
        // Already past this maze: what is on the screen is not it.
        stage_ = Stage::Over;
        return Change::None;
      }
      stage_ = Stage::Offered;
      offer_ = building_;
      return Change::Offer;
    case Stage::Offered:
      if (glance.randomDraws == drawsWhenBuilt_) return Change::None;
      stage_ = Stage::Over;
      // Cleared before returning, so that frameShown passes an empty offer along with the
      // withdrawal.
      offer_.reset();
      return Change::Withdraw;
    case Stage::Over:
      break;
  }
  return Change::None;
}

std::vector<std::string> answerKeys(const SharedMaze& maze) {
  std::vector<std::string> keys;
  for (const int answer : {maze.menuChoice, maze.vertexCount, maze.levelCount}) {
    // Each digit is a key of its own: 12 becomes "1", "2" and then Enter.
    for (const char digit : std::to_string(answer)) keys.emplace_back(1, digit);
    keys.emplace_back(keys::kEnter);
  }
  return keys;
}

std::string shareQuery(int second, const SharedMaze& maze) {
  return "?second=" + std::to_string(second) + "&choice=" + std::to_string(maze.menuChoice) +
         "&vertices=" + std::to_string(maze.vertexCount) +
         "&levels=" + std::to_string(maze.levelCount);
}

std::string shareCommand(int second, const SharedMaze& maze) {
  return "orbiline --second " + std::to_string(second) + " --choice " +
         std::to_string(maze.menuChoice) + " --vertices " + std::to_string(maze.vertexCount) +
         " --levels " + std::to_string(maze.levelCount);
}

RunGlance glanceAt(const Program& program) {
  const ProgramState& state = program.state();
  return {state.menu.menuChoice, state.counts.vertexCount, state.counts.levelCount,
          program.pc().random.draws()};
}

void ShareOffer::frameShown(const Picture&, std::int64_t) {
  if (watch_.look(glanceAt(program_)) != MazeShareWatch::Change::None) changed_(watch_.offer());
}

}  // namespace orbiline
