/*
 * Drives the main menu on a headless PC from scripted keys and checks what a player would see and
 * hear: text rows, cursor, pixels, palette and beeps. Each bench owns its own host, PC and menu
 * state, so nothing carries over between cases. The tests that type an answer either call
 * showMenuScreen and then readMenuChoice, to look at the screen while the question still stands,
 * or runMainMenu, to look at what is left afterwards. Start-up and quitting are tested apart from
 * these, through the random numbers drawn and the exception that ends the run.
 */
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "platform/virtual_pc.h"

namespace orbiline {
namespace {

// Drops the blanks that pad a row, so that a blank row compares equal to "" and expected texts
// need no padding.
std::string trimmedRow(const ScreenServices& screen, int row) {
  std::string text = screen.textRow(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// One menu on a headless PC, typed at from a key script.
struct MenuBench {
  explicit MenuBench(std::string_view script, HeadlessHost::Options options = {})
      : host(options, parseKeyScript(script)), pc(host), mainMenu(pc, menu) {}

  std::array<std::string, 25> rows() const {
    std::array<std::string, 25> all;
    // Screen rows count from 1 and the array from 0, so row 25 is all[24].
    for (int r = 1; r <= 25; ++r) all[r - 1] = trimmedRow(pc.screen, r);
    return all;
  }

  // Members are built in this order: pc takes host, and mainMenu takes pc and menu, so each must
  // stand after what it is given.
  HeadlessHost host;
  VirtualPc pc;
  MenuState menu;
  MainMenu mainMenu;
};

// The rows the menu fixes; nullopt marks the credit line and the notice,
// whose wording is free within 39 characters.
const std::array<std::optional<std::string_view>, 25> kFixedRows{
    "--------------- Orbiline --------------",
    std::nullopt,
    "",
    "   Feel free to share copies of this",
    "       program with your friends.",
    "",
    "",
    std::nullopt,
    std::nullopt,
    std::nullopt,
    std::nullopt,
    "=======================================",
    "",
    "Orbiline options:",
    "",
    "       1) You solve the maze.",
    "",
    "       2) Computer solves the maze.",
    "",
    "       3) Random maze display.",
    "",
    "",
    "       0) Quit",
    "",
    "",
};

TEST(MainMenu, MenuScreenHasItsTwentyThreeRowsAndLeavesTheCursorOnRow24) {
  MenuBench bench("");
  // Palette 0 is set beforehand, so the palette 1 expected below has to come from showMenuScreen
  // itself.
  bench.pc.screen.setColours(0, 0);
  bench.mainMenu.showMenuScreen();

  EXPECT_TRUE(bench.pc.screen.inGraphicsMode());
  EXPECT_EQ(bench.pc.picture.palette, 1);
  EXPECT_EQ(bench.pc.picture.background, 0);
  EXPECT_EQ(bench.pc.screen.cursorRow(), 24);
  EXPECT_EQ(bench.pc.screen.cursorColumn(), 1);

  const auto rows = bench.rows();
  std::string ours;
  for (int r = 1; r <= 25; ++r) {
    // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the row counts as
    // 0 wide. Text stops at column 39 because filling the 40th would end the line by itself.
    EXPECT_LE(bench.pc.screen.textRow(r).find_last_not_of(' ') + 1, 39u) << "row " << r;
    if (kFixedRows[r - 1]) {
      EXPECT_EQ(rows[r - 1], *kFixedRows[r - 1]) << "row " << r;
    } else {
      EXPECT_FALSE(rows[r - 1].empty()) << "row " << r;
      // The free rows are gathered into one text, so the words looked for below may stand on
      // whichever of them the wording puts them.
      ours += rows[r - 1] + "\n";
    }
  }
  EXPECT_EQ(kFixedRows[0]->size(), 39u);
  EXPECT_EQ(kFixedRows[11]->size(), 39u);
  EXPECT_NE(ours.find("the Orbiline developers"), std::string::npos) << ours;
  EXPECT_NE(ours.find("maze"), std::string::npos) << ours;
  EXPECT_NE(ours.find("ellipses"), std::string::npos) << ours;
}

TEST(MainMenu, MenuScreenLooksTheSameWhateverCameBefore) {
  MenuBench fresh("");
  fresh.mainMenu.showMenuScreen();

  MenuBench used("");
  used.pc.screen.enterGraphicsMode();
  used.pc.screen.setColours(0, 0);
  // A drawn line need not show up in the text rows, which is why the pixels are compared as well
  // as the rows.
  used.pc.screen.drawLine(0, 0, 319, 199, 2);
  used.pc.screen.moveTextCursor(25, 1);
  used.pc.screen.printText("left over");
  used.mainMenu.showMenuScreen();

  EXPECT_EQ(used.rows(), fresh.rows());
  EXPECT_EQ(used.pc.picture.pixels, fresh.pc.picture.pixels);
  EXPECT_EQ(used.pc.picture.palette, 1);
}

struct AcceptedAnswer {
  std::string_view typed;
  std::string_view answer;  // as kept in menuAnswer
  std::int16_t choice;
};

// The number at the start of the answer counts, and text without one gives 0. Halves round away
// from zero: 0.5 gives 1 and 1.5 gives 2, while 3.49 still gives 3. The kept answer loses its
// outer blanks but is otherwise as typed.
TEST(MainMenu, AcceptsAnswersThatRoundIntoRange) {
  const AcceptedAnswer cases[] = {
      {"", "", 0},         {"maze", "maze", 0}, {"0", "0", 0},       {"0.4", "0.4", 0},
      {"-0.4", "-0.4", 0}, {"0.5", "0.5", 1},   {"1", "1", 1},       {" 1 ", "1", 1},
      {"01", "01", 1},     {"1.0", "1.0", 1},   {"1.5", "1.5", 2},   {"2.4", "2.4", 2},
      {"2abc", "2abc", 2}, {"3", "3", 3},       {"3.49", "3.49", 3},
  };
  for (const AcceptedAnswer& c : cases) {
    MenuBench bench(std::string(c.typed) + "{Enter}");
    bench.mainMenu.showMenuScreen();
    bench.mainMenu.readMenuChoice();
    EXPECT_EQ(bench.menu.menuChoice, c.choice) << "typed '" << c.typed << "'";
    EXPECT_EQ(bench.menu.menuAnswer, c.answer) << "typed '" << c.typed << "'";
    EXPECT_TRUE(bench.host.tones().empty()) << "typed '" << c.typed << "'";
    // The answer is taken on row 25 without a line end, so nothing scrolled.
    EXPECT_EQ(trimmedRow(bench.pc.screen, 1), *kFixedRows[0]) << "typed '" << c.typed << "'";
    EXPECT_EQ(bench.pc.screen.cursorRow(), 25) << "typed '" << c.typed << "'";
  }
}

TEST(MainMenu, RefusedAnswerBeepsAndAsksAgainOnRow25WithTheMenuUnchanged) {
  // The range is checked after rounding: 3.5 becomes 4 and -0.5 becomes -1, both outside 0 to 3.
  // 99999 and -32769 do not fit a 16-bit integer, and 1E39 is beyond single precision; they too
  // must be refused like any other answer. The 2 typed next ends the loop.
  for (std::string_view typed : {"4", "-1", "3.5", "-0.5", "99999", "-32769", "1E39", "7abc"}) {
    MenuBench bench(std::string(typed) + "{Enter}2{Enter}");
    bench.mainMenu.showMenuScreen();
    const auto before = bench.rows();
    bench.mainMenu.readMenuChoice();

    EXPECT_EQ(bench.menu.menuChoice, 2) << typed;
    EXPECT_EQ(bench.menu.menuAnswer, "2") << typed;
    ASSERT_EQ(bench.host.tones().size(), 1u) << typed;
    EXPECT_EQ(bench.host.tones()[0].hz, 800.0) << typed;
    const auto after = bench.rows();
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(after[r - 1], before[r - 1]) << typed << " row " << r;
    // The prompt came again at column 1; the rest of the refused answer
    // stays until typing covers it.
    std::string expected = "Your choice (0-3): " + std::string(typed);
    // The prompt is 19 characters long, so index 19 is the first character typed. The accepted 2
    // covers just that one: after -32769 the row ends in 232769.
    expected[19] = '2';
    EXPECT_EQ(after[24], expected) << typed;
  }
}

// The menu reads without ending the line, so an answer refused by readLine
// itself has its message printed right after it on row 25, and the line
// ends from there: the menu scrolls up and the question comes again on row
// 24.  A message that fills row 25 to its 40th column ends the line by
// itself before its own line end, and the menu scrolls twice.
TEST(MainMenu, AnAnswerRefusedByReadLineIsAnsweredOnRow25AndAskedAgainOnRow24) {
  // The prompt takes 19 columns and the message 16. With 1,2 that makes 38, short of the edge, so
  // one scroll; with 12,34 it makes exactly 40, so two.
  const struct {
    std::string_view typed;
    int scrolled;  // rows the menu moved up
  } table[] = {{"1,2", 1}, {"12,34", 2}};
  for (const auto& row : table) {
    SCOPED_TRACE(std::string("typed ") + std::string(row.typed));
    MenuBench bench(std::string(row.typed) + "{Enter}2{Enter}");
    bench.mainMenu.showMenuScreen();
    const auto before = bench.rows();
    bench.mainMenu.readMenuChoice();

    EXPECT_EQ(bench.menu.menuChoice, 2);
    EXPECT_TRUE(bench.host.tones().empty());  // readLine's refusal does not beep
    const auto after = bench.rows();
    const std::string refused = "Your choice (0-3): " + std::string(row.typed) + "?Redo from start";
    ASSERT_LE(refused.size(), 40u);
    // Row 25 does not move with the rows above it, so the refused line is still there after the
    // scrolling.
    EXPECT_EQ(after[24], refused);
    EXPECT_EQ(after[23], "Your choice (0-3): 2");
    EXPECT_EQ(bench.pc.screen.cursorRow(), 24);
    for (int r = 1; r <= 23; ++r) {
      const int from = r + row.scrolled;  // the menu row now shown on row r
      // Only rows 1 to 24 move up, and blank rows come in beneath them. After two scrolls row 23
      // would take row 25, which is not part of the move, so it is blank.
      EXPECT_EQ(after[r - 1], from <= 24 ? before[from - 1] : "") << "row " << r;
    }
  }
}

TEST(MainMenu, KeepsAskingUntilAnAnswerIsAccepted) {
  MenuBench bench("4{Enter}5{Enter}-2{Enter}3{Enter}");
  bench.mainMenu.showMenuScreen();
  bench.mainMenu.readMenuChoice();
  EXPECT_EQ(bench.menu.menuChoice, 3);
  // One beep for each of the three refusals, and none for the accepted 3.
  EXPECT_EQ(bench.host.tones().size(), 3u);
}

TEST(MainMenu, RunMainMenuClearsTheScreenWhateverTheChoice) {
  for (std::string_view typed : {"0", "1", "3"}) {
    MenuBench bench(std::string(typed) + "{Enter}");
    // runMainMenu returns even for 0; the quitting itself is left to quitProgram.
    bench.mainMenu.runMainMenu();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(trimmedRow(bench.pc.screen, r), "") << typed << r;
    EXPECT_EQ(bench.pc.screen.cursorRow(), 1);
    EXPECT_EQ(bench.pc.screen.cursorColumn(), 1);
    bool blank = true;
    for (auto pixel : bench.pc.picture.pixels) blank = blank && pixel == 0;
    EXPECT_TRUE(blank) << typed;
  }
}

TEST(MainMenu, StartUpSeedsFromTheClockSecond) {
  // Each call starts a new bench, so the three draws depend on nothing but the clock second. The
  // braces fix their order from left to right.
  auto firstDraws = [](int second) {
    HeadlessHost::Options options;
    options.second = second;
    MenuBench bench("", options);
    bench.mainMenu.startUp();
    return std::array<float, 3>{bench.pc.numbers.nextRandom(), bench.pc.numbers.nextRandom(),
                                bench.pc.numbers.nextRandom()};
  };
  EXPECT_EQ(firstDraws(17), firstDraws(17));
  EXPECT_NE(firstDraws(17), firstDraws(18));

  // The checks above show only that the second matters; this one pins the seed to the second
  // itself, by comparing with a generator seeded with 42 directly.
  MenuBench reference("");
  reference.pc.numbers.seedRandom(42);
  HeadlessHost::Options options;
  options.second = 42;
  MenuBench bench("", options);
  bench.mainMenu.startUp();
  EXPECT_EQ(bench.pc.numbers.nextRandom(), reference.pc.numbers.nextRandom());
  // startUp prints nothing and stays in text mode; the graphics screen comes later, with
  // showMenuScreen.
  EXPECT_TRUE(bench.host.terminal().empty());
  EXPECT_FALSE(bench.pc.screen.inGraphicsMode());
}

TEST(MainMenu, QuitRestoresTheTextScreenAndEndsTheRun) {
  MenuBench bench("");
  // Graphics mode is entered first, so that the checks at the end can tell whether quitting left
  // it.
  bench.mainMenu.showMenuScreen();
  try {
    bench.mainMenu.quitProgram();
    // quitProgram must leave by throwing RunEnded; reaching this line means that it came back to
    // its caller.
    FAIL() << "quitProgram returned";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.reason(), EndReason::Quit);
  }
  // The PC's screen and the host each report their mode, and both must be back in text.
  EXPECT_FALSE(bench.pc.screen.inGraphicsMode());
  EXPECT_FALSE(bench.host.inGraphics());
}

}  // namespace
}  // namespace orbiline
