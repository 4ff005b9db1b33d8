/*
 * Drives ParameterEntry with scripted keys on a headless machine and reads back the text screen,
 * the counts, the tones and the keys left over. EntryBench sets up the screen as the entry expects
 * it; a test then calls enterParameters(), which consumes the script and fills the counts. The row
 * numbers checked follow from the layout: heading on row 1, vertex prompt on row 4, level prompt
 * three rows below the accepted vertex answer. A spare key at the end of a script shows whether
 * the entry waited for a key, since it stays pending if nothing took it.
 */
#include "shell/parameter_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "platform/virtual_pc.h"

namespace orbiline {
namespace {

constexpr std::string_view kVertexPrompt = "Number of vertices (3 to 61)?";
constexpr std::string_view kLevelPrompt = "Number of levels   (2 to 18)?";

// Parameter entry as the main loop calls it: on a cleared graphics screen
// with the cursor at row 1, column 1, after the menu accepted `answer`.
struct EntryBench {
  // Members are initialised in the order they are declared, so host must stay ahead of pc, and pc,
  // menu and counts ahead of entry, which is built from them. The screen is put in graphics mode
  // and cleared here, before a test can call enterParameters().
  EntryBench(std::string_view answer, std::int16_t choice, std::string_view script)
      : host(HeadlessHost::Options{}, parseKeyScript(script)),
        pc(host),
        menu{std::string(answer), choice},
        entry(pc, menu, counts) {
    pc.screen.enterGraphicsMode();
    pc.screen.clearScreen();
  }

  // Trailing blanks are cut so that rows can be compared with plain literals. A row holding
  // nothing but blanks comes back as "", and a test that cares about a trailing blank has to use
  // textAt() instead.
  std::string row(int r) const {
    std::string text = pc.screen.textRow(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // Builds what row() gives for a prompt with its typed answer, one blank between them. Trailing
  // blanks are cut as in row(), so an empty answer yields the prompt alone. The prompt must
  // contain something other than blanks, or the trimming loop would run past the start of the
  // string.
  std::string answered(std::string_view prompt, std::string_view typed) const {
    std::string text = std::string(prompt) + " " + std::string(typed);
    while (text.back() == ' ') text.pop_back();
    return text;
  }

  HeadlessHost host;
  VirtualPc pc;
  MenuState menu;
  ParameterCounts counts;
  ParameterEntry entry;
};

// The rows as row() returns them, without trailing blanks; entry i belongs on screen row 8 + i, so
// the last one is on row 20.
const std::array<std::string_view, 13> kInstructionRows{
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
    "=== press <spacebar> to start ===",
};

TEST(ParameterEntry, ComputerModeAsksBothCountsAndReturnsAtOnce) {
  // The x is there to be left over: had the entry waited for a key, it would have been used up and
  // no step would be pending.
  EntryBench bench("2", 2, "10{Enter}5{Enter}x");
  bench.entry.enterParameters();

  EXPECT_EQ(bench.counts.vertexCount, 10);
  EXPECT_EQ(bench.counts.levelCount, 5);
  EXPECT_EQ(bench.row(1), "=== Computer solves the maze ===");
  EXPECT_EQ(bench.row(2), "");
  EXPECT_EQ(bench.row(3), "");
  EXPECT_EQ(bench.row(4), bench.answered(kVertexPrompt, "10"));
  EXPECT_EQ(bench.row(5), "");
  EXPECT_EQ(bench.row(6), "");
  EXPECT_EQ(bench.row(7), bench.answered(kLevelPrompt, "5"));
  for (int r = 8; r <= 25; ++r) EXPECT_EQ(bench.row(r), "") << "row " << r;
  // Enter after the level answer on row 7 moves the cursor to row 8, and nothing is printed after
  // that.
  EXPECT_EQ(bench.pc.screen.cursorRow(), 8);
  EXPECT_TRUE(bench.host.tones().empty());
  // No wait for a key: the next key is still to come.
  EXPECT_EQ(bench.host.pendingSteps(), 1u);
}

TEST(ParameterEntry, PlayTypedAsOneShowsTheInstructionsAndTakesOneKey) {
  EntryBench bench("1", 1, "3{Enter}2{Enter}{Down}x");
  // Something under the last line's trailing blank shows that it is printed.
  bench.pc.screen.moveTextCursor(20, 34);
  // The last instruction line has 33 visible characters and lands on row 20, so its trailing blank
  // falls on column 34 and must overwrite this mark. row() could not show that, because it cuts
  // trailing blanks.
  bench.pc.screen.printText("#");
  // Back to the start position, since the entry prints from where the cursor stands.
  bench.pc.screen.moveTextCursor(1, 1);
  bench.entry.enterParameters();

  EXPECT_EQ(bench.row(1), "=== You solve the maze ===");
  EXPECT_EQ(bench.row(4), bench.answered(kVertexPrompt, "3"));
  EXPECT_EQ(bench.row(7), bench.answered(kLevelPrompt, "2"));
  for (int i = 0; i < 13; ++i) EXPECT_EQ(bench.row(8 + i), kInstructionRows[i]) << "line " << i + 1;
  // Line 13 keeps its trailing blank.
  EXPECT_EQ(bench.pc.screen.textAt(20, 34), ' ');
  // The cursor has gone on from row 20 to column 1 of row 21, so the last instruction line ends
  // with a line break.
  EXPECT_EQ(bench.pc.screen.cursorRow(), 21);
  EXPECT_EQ(bench.pc.screen.cursorColumn(), 1);
  // The arrow key ended the wait and was used up; the key after it waits.
  EXPECT_EQ(bench.host.pendingSteps(), 1u);
  EXPECT_EQ(bench.pc.keyboard.pollKey(), "x");
}

TEST(ParameterEntry, InstructionsOnlyForTheTextOne) {
  // The first four answers carry choice 1 but are not the exact text "1", so the page must depend
  // on the text and not on the number. The x still pending shows that the wait for a key is
  // skipped along with the page.
  const struct {
    std::string_view answer;
    std::int16_t choice;
  } cases[] = {{"01", 1}, {"1.0", 1}, {"0.5", 1}, {"+1", 1}, {"2", 2}, {"1.5", 2}};
  for (const auto& c : cases) {
    EntryBench bench(c.answer, c.choice, "3{Enter}2{Enter}x");
    bench.entry.enterParameters();
    for (int r = 8; r <= 25; ++r) EXPECT_EQ(bench.row(r), "") << c.answer << " row " << r;
    EXPECT_EQ(bench.host.pendingSteps(), 1u) << c.answer;
  }
}

// An answer as typed and the count it should become after rounding. Zero can stand for a refusal
// because it lies below both accepted ranges.
struct CountCase {
  std::string_view typed;
  int accepted;  // 0: refused
};

TEST(ParameterEntry, VertexCountRangeAppliesToTheRoundedValue) {
  // Rounding comes before the range check: 2.5 becomes 3 and passes, 2.49 becomes 2 and fails,
  // 61.5 becomes 62 and fails. The 2.5 case also rules out rounding halves to the even number,
  // which would give 2. An empty answer is refused like 0, with a beep.
  const CountCase cases[] = {{"3", 3}, {"61", 61}, {"2.5", 3},  {"60.4", 60},
                             {"2", 0}, {"62", 0},  {"61.5", 0}, {"0", 0},
                             {"", 0},  {"-3", 0},  {"2.49", 0}};
  for (const CountCase& c : cases) {
    // The 7 is valid for both questions, so the same script serves both outcomes. After an
    // accepted answer it is the level count and the 4 is not needed; after a refusal it is the new
    // vertex count and the 4 is the level count.
    EntryBench bench("2", 2, std::string(c.typed) + "{Enter}7{Enter}4{Enter}");
    bench.entry.enterParameters();
    EXPECT_EQ(bench.row(4), bench.answered(kVertexPrompt, c.typed)) << c.typed;
    if (c.accepted) {
      EXPECT_EQ(bench.counts.vertexCount, c.accepted) << c.typed;
      EXPECT_EQ(bench.counts.levelCount, 7) << c.typed;
      EXPECT_TRUE(bench.host.tones().empty()) << c.typed;
      EXPECT_EQ(bench.row(7), bench.answered(kLevelPrompt, "7")) << c.typed;
    } else {
      // One beep, two empty lines, the same prompt again.
      EXPECT_EQ(bench.counts.vertexCount, 7) << c.typed;
      EXPECT_EQ(bench.counts.levelCount, 4) << c.typed;
      ASSERT_EQ(bench.host.tones().size(), 1u) << c.typed;
      EXPECT_EQ(bench.host.tones()[0].hz, 800.0) << c.typed;
      EXPECT_EQ(bench.row(5), "") << c.typed;
      EXPECT_EQ(bench.row(6), "") << c.typed;
      EXPECT_EQ(bench.row(7), bench.answered(kVertexPrompt, "7")) << c.typed;
      // The refusal used rows 4 to 6, which moves the second vertex prompt to row 7 and the level
      // prompt from row 7 to row 10.
      EXPECT_EQ(bench.row(10), bench.answered(kLevelPrompt, "4")) << c.typed;
    }
  }
}

TEST(ParameterEntry, RefusedLevelCountAsksForTheLevelsOnly) {
  // 18.5 must become 19 and be refused; rounding halves to even would give 18 and let it through.
  const CountCase cases[] = {{"2", 2},  {"18", 18},  {"1.5", 2}, {"17.5", 18}, {"1", 0},
                             {"19", 0}, {"18.5", 0}, {"0", 0},   {"", 0}};
  for (const CountCase& c : cases) {
    // The 12 is used just when the tested answer is refused. The vertex count must stay 9 then,
    // which shows that the first question is not asked again.
    EntryBench bench("2", 2, "9{Enter}" + std::string(c.typed) + "{Enter}12{Enter}");
    bench.entry.enterParameters();
    EXPECT_EQ(bench.counts.vertexCount, 9) << c.typed;
    EXPECT_EQ(bench.row(1), "=== Computer solves the maze ===") << c.typed;
    EXPECT_EQ(bench.row(4), bench.answered(kVertexPrompt, "9")) << c.typed;
    EXPECT_EQ(bench.row(7), bench.answered(kLevelPrompt, c.typed)) << c.typed;
    if (c.accepted) {
      EXPECT_EQ(bench.counts.levelCount, c.accepted) << c.typed;
      EXPECT_TRUE(bench.host.tones().empty()) << c.typed;
      EXPECT_EQ(bench.row(10), "") << c.typed;
    } else {
      EXPECT_EQ(bench.counts.levelCount, 12) << c.typed;
      EXPECT_EQ(bench.host.tones().size(), 1u) << c.typed;
      EXPECT_EQ(bench.row(8), "") << c.typed;
      EXPECT_EQ(bench.row(9), "") << c.typed;
      EXPECT_EQ(bench.row(10), bench.answered(kLevelPrompt, "12")) << c.typed;
    }
  }
}

TEST(ParameterEntry, AnswersTheInputItselfRefusesGetNoBeepAndNoEmptyLines) {
  {
    // Text that is not a number is turned down before the range check: the message takes one row
    // and the prompt follows directly on row 6, where a range refusal would have put it on row 7
    // after a beep.
    EntryBench bench("2", 2, "abc{Enter}5{Enter}3{Enter}");
    bench.entry.enterParameters();
    EXPECT_EQ(bench.row(4), bench.answered(kVertexPrompt, "abc"));
    EXPECT_EQ(bench.row(5), "?Redo from start");
    EXPECT_EQ(bench.row(6), bench.answered(kVertexPrompt, "5"));
    EXPECT_EQ(bench.row(9), bench.answered(kLevelPrompt, "3"));
    EXPECT_EQ(bench.counts.vertexCount, 5);
    EXPECT_TRUE(bench.host.tones().empty());
  }
  {
    // 99999 gives two message rows, so the prompt typed on row 7 comes back on row 10. That is the
    // same row as after a range refusal, which is why the messages and the missing beep are
    // checked too.
    EntryBench bench("2", 2, "5{Enter}99999{Enter}3{Enter}");
    bench.entry.enterParameters();
    EXPECT_EQ(bench.row(7), bench.answered(kLevelPrompt, "99999"));
    EXPECT_EQ(bench.row(8), "Overflow");
    EXPECT_EQ(bench.row(9), "?Redo from start");
    EXPECT_EQ(bench.row(10), bench.answered(kLevelPrompt, "3"));
    EXPECT_EQ(bench.counts.levelCount, 3);
    EXPECT_TRUE(bench.host.tones().empty());
  }
}

// Each refused vertex answer adds three rows; the seventh pushes the heading
// off the top when its second empty line ends on row 24.
TEST(ParameterEntry, RefusedAnswersRunDownTheScreenAndFinallyScrollIt) {
  // Queues the given number of refused answers on a bench with an empty script. A 2 is below the
  // least vertex count, so each one should give one beep, and the tone count confirms that all of
  // them were handled before the run ended.
  auto refusedTimes = [](int times, EntryBench& bench) {
    std::string script;
    for (int i = 0; i < times; ++i) script += "2{Enter}";
    bench.host.type(script);
    // The script runs dry while the next answer is being typed.
    EXPECT_THROW(bench.entry.enterParameters(), RunEnded);
    EXPECT_EQ(bench.host.tones().size(), static_cast<std::size_t>(times));
  };
  {
    EntryBench bench("2", 2, "");
    refusedTimes(6, bench);
    EXPECT_EQ(bench.row(1), "=== Computer solves the maze ===");
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(bench.row(4 + 3 * i), bench.answered(kVertexPrompt, "2")) << i;
      EXPECT_EQ(bench.row(5 + 3 * i), "") << i;
      EXPECT_EQ(bench.row(6 + 3 * i), "") << i;
    }
    // Six refusals take rows 4 to 21, three each, so the seventh prompt stands on row 22, still
    // without an answer.
    EXPECT_EQ(bench.row(22), kVertexPrompt);
    EXPECT_EQ(bench.pc.screen.cursorRow(), 22);
  }
  {
    EntryBench bench("2", 2, "");
    refusedTimes(7, bench);
    for (int r = 1; r <= 25; ++r) {
      EXPECT_EQ(bench.row(r).find("==="), std::string::npos) << "row " << r;
    }
    // One scroll moves everything up a row: the empty row 2 becomes row 1, the first prompt goes
    // from row 4 to row 3, and the open prompt stands on row 24 instead of 25.
    EXPECT_EQ(bench.row(1), "");
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(bench.row(3 + 3 * i), bench.answered(kVertexPrompt, "2")) << i;
    }
    EXPECT_EQ(bench.row(24), kVertexPrompt);
    EXPECT_EQ(bench.pc.screen.cursorRow(), 24);
  }
}

TEST(WaitForKey, WaitsForAnyKeyAndTakesOnlyThatOne) {
  HeadlessHost host(HeadlessHost::Options{}, parseKeyScript("{pause:0.5}{Esc}{Left}"));
  VirtualPc pc(host);
  waitForKey(pc.keyboard);
  // The pause holds back {Esc} for half a second of virtual time, so an earlier return would mean
  // that the wait ended without a key.
  EXPECT_GE(pc.clock.seconds(), 0.5);
  EXPECT_EQ(host.pendingSteps(), 1u);
  EXPECT_EQ(pc.keyboard.pollKey(), keys::kLeft);
}

}  // namespace
}  // namespace orbiline
