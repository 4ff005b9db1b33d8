#pragma once

// A hand-built maze drawn on a headless PC, for the play and solver tests,
// with a way to tell from a shown picture which cells are filled.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "maze/passage_grid.h"
#include "platform/virtual_pc.h"
#include "render/maze_renderer.h"
#include "render/ring_geometry.h"
#include "solve/auto_solver.h"
#include "solve/play_session.h"
#include "support/drawing_rig.h"

namespace orbiline {

inline std::string describe(Cell c) {
  return std::string("(")
      .append(std::to_string(c.level))
      .append(", ")
      .append(std::to_string(c.vertex))
      .append(")");
}

inline std::string describe(const std::vector<Cell>& cells) {
  std::string text;
  for (const Cell& c : cells) text += describe(c) + " ";
  return text;
}

// The shape, grid, tables and renderer of one maze on its own PC.  The maze
// is carved by hand (both sides of every passage) before draw().
struct SolveStage {
  SolveStage(int maxVertex, int maxLevel, std::string_view script,
             HeadlessHost::Options options = HeadlessHost::Options{})
      : host(options, parseKeyScript(script)), pc(host), renderer(pc.screen, shape, grid, corners) {
    host.watch(onFrame);
    shape.maxVertex = static_cast<std::int16_t>(maxVertex);
    shape.maxLevel = static_cast<std::int16_t>(maxLevel);
    shape.goalVertex = static_cast<std::int16_t>(maxVertex / 2);
  }

  // Carves a corridor from `from`, one step per direction; returns its end.
  Cell carve(Cell from, std::initializer_list<Direction> steps) {
    for (Direction d : steps) from = carvePassage(shape, grid, from, d);
    return from;
  }
  Cell carveRun(Cell from, Direction d, int steps) {
    for (int i = 0; i < steps; ++i) from = carvePassage(shape, grid, from, d);
    return from;
  }

  // As the program leaves things for a solver: the goal opened, the corners
  // computed and the maze drawn on a fresh screen.
  void draw() {
    openGoal(shape, grid);
    pc.screen.enterGraphicsMode();
    computeCorners(shape, angles, corners, pc.screen);
    renderer.drawNewMaze();
  }

  Cell goal() const { return cellAt(shape.maxLevel, shape.goalVertex); }

  HeadlessHost host;
  // Told of every frame the host shows.
  FrameFunction onFrame;
  VirtualPc pc;
  MazeShape shape;
  PassageGrid grid;
  AngleTable angles;
  CornerTable corners;
  // The play cursor or the search's cell, as the program keeps it.
  Cell currentCell;
  PositionStack stack;
  PathList path;
  MazeRenderer renderer;
};

// Maze A, 4 vertices by 3 levels (goal (2, 1)): the route runs across the
// seam twice, (0, 0) -> (0, 3) and (1, 3) -> (1, 0):
// (0,0) (0,3) (0,2) (1,2) (1,3) (1,0) (2,0) (2,1); beyond the goal lie (2,2)
// and (2,3); (0,1) and (1,1) are a side branch from the start.
inline void carveMazeA(SolveStage& stage) {
  stage.carve(cellAt(0, 0), {Counterclockwise, Counterclockwise, Inward, Clockwise, Clockwise,
                             Inward, Clockwise, Clockwise, Clockwise});
  stage.carve(cellAt(0, 0), {Clockwise, Inward});
}

// Maze B, 4 vertices by 3 levels: the start is a junction whose right turn
// (counterclockwise, across the seam) leads into a long dead end
// (0,3) (0,2) (1,2) (1,3) (2,3) (2,2), and whose left turn is the route
// (0,0) (0,1) (1,1) (1,0) (2,0) (2,1).
inline void carveMazeB(SolveStage& stage) {
  stage.carve(cellAt(0, 0),
              {Counterclockwise, Counterclockwise, Inward, Clockwise, Inward, Counterclockwise});
  stage.carve(cellAt(0, 0), {Clockwise, Inward, Counterclockwise, Inward, Clockwise});
}

// The pixels of each cell that its flood fill paints (its outline excluded),
// found on a scratch PC, so a shown picture tells which cells are filled.
class CellInteriors {
 public:
  enum class Fill { Empty, Partial, Full };

  explicit CellInteriors(const SolveStage& stage) : shape_(stage.shape) {
    HeadlessHost host;
    VirtualPc pc(host);
    MazeRenderer renderer(pc.screen, stage.shape, stage.grid, stage.corners);
    pc.screen.enterGraphicsMode();
    for (int l = 0; l <= shape_.maxLevel; ++l) {
      for (int v = 0; v <= shape_.maxVertex; ++v) {
        const Cell cell = cellAt(l, v);
        pc.screen.clearScreen();
        renderer.drawOutline(cell, 2);
        const Picture outlined = pc.picture;
        const ScreenPoint centre = renderer.centreOf(cell);
        pc.screen.floodFill(centre.x, centre.y, 2, 2);
        std::vector<int>& pixels = pixels_[l][v];
        for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
          if (pc.picture.pixels[i] == 2 && outlined.pixels[i] != 2) pixels.push_back(i);
        }
      }
    }
  }

  const std::vector<int>& pixels(Cell c) const { return pixels_[c.level][c.vertex]; }

  Fill fill(const Picture& picture, Cell c) const {
    std::size_t painted = 0;
    for (int i : pixels(c)) painted += picture.pixels[i] == 2;
    if (painted == 0) return Fill::Empty;
    return painted == pixels(c).size() ? Fill::Full : Fill::Partial;
  }

  std::vector<Cell> cells() const {
    std::vector<Cell> all;
    for (int l = 0; l <= shape_.maxLevel; ++l) {
      for (int v = 0; v <= shape_.maxVertex; ++v) all.push_back(cellAt(l, v));
    }
    return all;
  }

  // The cells whose inside is wholly colour 2.
  std::vector<Cell> filled(const Picture& picture) const {
    std::vector<Cell> result;
    for (const Cell& c : cells()) {
      // A look at one pixel first rules out most cells cheaply.
      const std::vector<int>& inside = pixels(c);
      if (inside.empty() || picture.pixels[inside.front()] != 2) continue;
      if (fill(picture, c) == Fill::Full) result.push_back(c);
    }
    return result;
  }

  // The cells with any colour 2 inside.
  std::vector<Cell> touched(const Picture& picture) const {
    std::vector<Cell> result;
    for (const Cell& c : cells()) {
      if (fill(picture, c) != Fill::Empty) result.push_back(c);
    }
    return result;
  }

 private:
  MazeShape shape_;
  std::array<std::array<std::vector<int>, kGridVertices>, kGridLevels> pixels_;
};

}  // namespace orbiline
