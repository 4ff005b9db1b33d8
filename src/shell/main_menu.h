#pragma once

#include <cstdint>
#include <string>

#include "platform/virtual_pc.h"

namespace orbiline {

// The accepted menu answer: the text as typed (blanks trimmed) and its value
// rounded half away from zero, 0-3.
struct MenuState {
  std::string menuAnswer;
  std::int16_t menuChoice = 0;
};

// Start-up and the main menu.
class MainMenu {
 public:
  MainMenu(VirtualPc& pc, MenuState& menu);

  // Seeds the random numbers, probes for the colour screen (ending the run
  // with two lines on the terminal without one) and selects it.
  void startUp();
  void runMainMenu();
  [[noreturn]] void quitProgram();
  bool probeColourDisplay();
  void selectColourDisplay();
  void showMenuScreen();
  void readMenuChoice();

 private:
  VirtualPc& pc_;
  MenuState& menu_;
};

}  // namespace orbiline
