#pragma once

#include <cstdint>

#include "platform/virtual_pc.h"
#include "shell/main_menu.h"

namespace orbiline {

struct ParameterCounts {
  std::int16_t vertexCount = 0;  // 3-61 once accepted
  std::int16_t levelCount = 0;   // 2-18 once accepted
};

// The heading, the two counts and, for choice 1 typed as "1", the
// instructions for play.
class ParameterEntry {
 public:
  ParameterEntry(VirtualPc& pc, const MenuState& menu, ParameterCounts& counts);

  void enterParameters();
  void showInstructions();

 private:
  VirtualPc& pc_;
  const MenuState& menu_;
  ParameterCounts& counts_;
};

// Polls until a key comes; that one key is used up.
void waitForKey(KeyboardServices& keyboard);

}  // namespace orbiline
