#include "shell/parameter_entry.h"

#include <array>
#include <string_view>

namespace orbiline {

namespace {

struct CountQuestion {
  std::string_view prompt;
  std::int16_t lowest;
  std::int16_t highest;
};

// Both prompts are 28 characters, so their ranges line up.
constexpr CountQuestion kVertexQuestion{"Number of vertices (3 to 61)", 3, 61};
constexpr CountQuestion kLevelQuestion{"Number of levels   (2 to 18)", 2, 18};

constexpr std::array<std::string_view, 13> kInstructions{
    "",
    "After the maze is generated, use the",
    "arrow keys to move the flashing cursor.",
    "Work from the outside toward the",
    "inverted 'V' in the center.",
    "",
    "Press [S] to save (stack) your",
    "   current position.",
    "Press [R] to return to the most",
    "     recently stacked position.",
    "Press [Esc] to quit",
    "",
    "=== press <spacebar> to start === ",
};

// Asks until the rounded answer lies in the question's range; each refused
// answer beeps and starts the question again with its two empty lines.
std::int16_t askCount(VirtualPc& pc, const CountQuestion& question) {
  for (;;) {
    pc.screen.printText("", true);
    pc.screen.printText("", true);
    const std::int16_t value = pc.keyboard.readInteger(question.prompt, true, false);
    if (value >= question.lowest && value <= question.highest) return value;
    pc.screen.beep();
  }
}

}  // namespace

ParameterEntry::ParameterEntry(VirtualPc& pc, const MenuState& menu, ParameterCounts& counts)
    : pc_(pc), menu_(menu), counts_(counts) {}

void ParameterEntry::enterParameters() {
  pc_.screen.printText(
      menu_.menuChoice == 1 ? "=== You solve the maze ===" : "=== Computer solves the maze ===",
      true);
  counts_.vertexCount = askCount(pc_, kVertexQuestion);
  counts_.levelCount = askCount(pc_, kLevelQuestion);
  // The text decides, not the value: "01" or "1.0" choose play too but skip
  // the instructions.
  if (menu_.menuAnswer == "1") showInstructions();
}

void ParameterEntry::showInstructions() {
  for (std::string_view line : kInstructions) pc_.screen.printText(line, true);
  waitForKey(pc_.keyboard);
}

void waitForKey(KeyboardServices& keyboard) {
  while (keyboard.pollKey().empty()) {
  }
}

}  // namespace orbiline
