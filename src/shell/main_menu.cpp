#include "shell/main_menu.h"

#include <array>
#include <optional>
#include <string_view>

#include "platform/numbers.h"

namespace orbiline {

namespace {

// One row of the menu screen: an option row starts at column 8, every other
// row at column 1.  Every row ends its line; none is longer than 39
// characters, since a full row would end its line by itself and the line end
// after it would push the menu down a row.
struct MenuRow {
  bool option;
  std::string_view text;
};

constexpr int kOptionColumn = 8;

constexpr std::array<MenuRow, 23> kMenuRows{{
    {false, "--------------- Orbiline --------------"},
    {false, "       by the Orbiline developers"},
    {false, ""},
    {false, "   Feel free to share copies of this"},
    {false, "       program with your friends."},
    {false, ""},
    {false, ""},
    {false, "  A maze program: perfect mazes drawn"},
    {false, "  on rings of ellipses. From any cell"},
    {false, "  to any other there is just one way."},
    {false, "  Find yours to the centre!"},
    {false, "======================================="},
    {false, ""},
    {false, "Orbiline options:"},
    {false, ""},
    {true, "1) You solve the maze."},
    {false, ""},
    {true, "2) Computer solves the maze."},
    {false, ""},
    {true, "3) Random maze display."},
    {false, ""},
    {false, ""},
    {true, "0) Quit"},
}};

static_assert([] {
  for (const MenuRow& row : kMenuRows) {
    if (row.text.size() + (row.option ? kOptionColumn - 1 : 0) > 39) return false;
  }
  return true;
}());

constexpr std::string_view kMenuPrompt = "Your choice (0-3): ";

}  // namespace

MainMenu::MainMenu(VirtualPc& pc, MenuState& menu) : pc_(pc), menu_(menu) {}

void MainMenu::startUp() {
  pc_.numbers.seedRandom(pc_.numbers.clockSeconds());
  if (!probeColourDisplay()) {
    // Still on the text screen the program was started from.
    pc_.screen.printText("Must have Color/Graphics card!", true);
    pc_.screen.printText("returning to DOS", true);
    throw RunEnded(EndReason::NoScreen);
  }
  selectColourDisplay();
}

void MainMenu::runMainMenu() {
  showMenuScreen();
  readMenuChoice();
  pc_.screen.clearScreen();
}

void MainMenu::quitProgram() {
  pc_.screen.restoreTextMode();
  throw RunEnded(EndReason::Quit);
}

bool MainMenu::probeColourDisplay() { return pc_.host.hasColourScreen(); }

void MainMenu::selectColourDisplay() {
  // The PC had to be told in its BIOS data which adapter to start in; a host
  // that has the colour screen at all needs no such selection, and the host
  // puts back what it changed when the run ends.
}

void MainMenu::showMenuScreen() {
  ScreenServices& screen = pc_.screen;
  screen.enterGraphicsMode();
  screen.setColours(0, 1);
  screen.clearScreen();
  screen.hideKeyLegend();
  for (const MenuRow& row : kMenuRows) {
    if (row.option) screen.printTab(kOptionColumn);
    screen.printText(row.text, true);
  }
}

void MainMenu::readMenuChoice() {
  for (;;) {
    pc_.screen.moveTextCursor(25, 1, true);
    // Stays on the line: a line end on row 25 would scroll the menu up.
    menu_.menuAnswer = pc_.keyboard.readLine(kMenuPrompt, false, true);
    std::optional<std::int16_t> choice;
    if (const std::optional<double> value = valueOf(menu_.menuAnswer)) {
      choice = roundHalfAway(*value);
    }
    // An overflow is refused like any value outside 0-3.
    if (choice && *choice >= 0 && *choice <= 3) {
      menu_.menuChoice = *choice;
      return;
    }
    pc_.screen.beep();
  }
}

}  // namespace orbiline
