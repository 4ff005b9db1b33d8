#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "platform/costs.h"
#include "platform/virtual_pc.h"

namespace orbiline {
namespace {

// One virtual PC on the graphics screen, typed at by a key script.
struct Desk {
  explicit Desk(std::string_view script, HeadlessHost::Options options = {})
      : host(options, parseKeyScript(script)), pc(host) {
    host.watch(onFrame);
    pc.screen.enterGraphicsMode();
    pc.screen.setColours(0, 1);
    pc.screen.clearScreen();
  }

  // The editor's complaint starts with its 1000 Hz half.
  int chirps() const {
    return static_cast<int>(
        std::count_if(host.tones().begin(), host.tones().end(),
                      [](const HeadlessHost::Tone& t) { return t.hz == 1000; }));
  }
  // A row as printed, without the blanks that pad it to 40 columns.
  std::string row(int r) const { return pc.screen.textRow(r); }
  void fillRows(int count) {
    for (int r = 1; r <= count; ++r) pc.screen.printText("row " + std::to_string(r), true);
  }

  HeadlessHost host;
  FrameFunction onFrame;
  VirtualPc pc;
};

std::string repeat(char ch, std::size_t n) { return std::string(n, ch); }

TEST(PollKey, NeverWaitsAndHandsOverScriptKeysOneAPoll) {
  Desk desk("a{Left}");
  const std::int64_t start = desk.pc.clock.now();
  EXPECT_EQ(desk.pc.keyboard.pollKey(), "a");
  EXPECT_EQ(desk.pc.keyboard.pollKey(), keys::kLeft);
  EXPECT_EQ(desk.pc.keyboard.pollKey(), "");
  EXPECT_EQ(desk.pc.clock.now() - start, 3 * costs::kPoll);
}

TEST(PollKey, EndsTheRunWhenTheHostSaysSo) {
  Desk desk("");
  try {
    for (;;) desk.pc.keyboard.pollKey();
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.reason(), EndReason::Idle);
  }
  Desk closing("{close}");
  try {
    closing.pc.keyboard.pollKey();
    FAIL() << "a closed window must end the run";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.reason(), EndReason::Closed);
  }
}

TEST(PollKey, CtrlBreakSilencesTheBeepAndDoesNotStopThePoll) {
  Desk desk("{Ctrl-Break}");
  desk.pc.screen.beep();
  EXPECT_EQ(desk.pc.keyboard.pollKey(), keys::kCtrlC);
  ASSERT_EQ(desk.host.tones().size(), 1u);
  EXPECT_LT(desk.host.tones().back().seconds, 4 * Speaker::kTickSeconds);
  EXPECT_FALSE(desk.pc.speaker.sounding());
}

struct LineCase {
  const char* script;
  const char* answer;
  int chirps;
};

// The editing keys, the unused keys that chirp, and how an answer becomes its
// item: blanks trimmed, quotes running to the next quote mark.
const LineCase kLineCases[] = {
    {"hello{Enter}", "hello", 0},
    {"{Enter}", "", 0},
    {"  two words  {Enter}", "two words", 0},
    {"abc{Backspace}d{Enter}", "abd", 0},
    {"abc{Left}{Left}X{Enter}", "aXbc", 0},
    {"abc{Home}X{End}Y{Enter}", "XabcY", 0},
    {"abc{Home}{Del}{Right}{Backspace}{Enter}", "c", 0},
    {"abc{Left}{Right}{Right}{Right}Z{Enter}", "abcZ", 0},
    {"{Backspace}{Del}{Left}{Right}a{Enter}", "a", 0},
    {"abc{Esc}xy{Enter}", "xy", 0},
    {"abc{Left}{Esc}{Del}{Backspace}q{Enter}", "q", 0},
    {"a{Tab}b{Up}{Down}{F1}{Ins}{PgUp}{Enter}", "ab", 6},
    {"\"a, b\"{Enter}", "a, b", 0},
    {"  \" a \"  {Enter}", " a ", 0},
    {"\"open{Enter}", "open", 0},
    {"\"\"{Enter}", "", 0},
    {"a\"b{Enter}", "a\"b", 0},
    {"12ab{Enter}", "12ab", 0},
};

TEST(ReadLine, EditsTheAnswerAndTakesItsItem) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(c.script);
    Desk desk(c.script);
    EXPECT_EQ(desk.pc.keyboard.readLine("Q", true, false), c.answer);
    EXPECT_EQ(desk.chirps(), c.chirps);
    EXPECT_EQ(desk.pc.screen.cursorRow(), 2);
    EXPECT_EQ(desk.pc.screen.cursorColumn(), 1);
  }
}

TEST(ReadLine, EchoesEditsAndBlanksWhatItRemoves) {
  Desk desk("abcdef{Left}{Left}{Backspace}{Home}{Del}X{Esc}pq{Left}r{Enter}");
  EXPECT_EQ(desk.pc.keyboard.readLine("Name", true, false), "prq");
  // "Xbcef" was shown before Esc blanked it; nothing of it may remain.
  EXPECT_EQ(desk.pc.screen.textRow(1), "Name? prq");
}

TEST(ReadLine, TypesAtMost255CharactersAndChirpsForTheRest) {
  Desk desk(repeat('x', 250) + "{Home}" + repeat('y', 10) + "{End}z{Enter}");
  const std::string answer = desk.pc.keyboard.readLine("", false, false);
  EXPECT_EQ(answer, repeat('y', 5) + repeat('x', 250));
  EXPECT_EQ(desk.chirps(), 6);
  // Each chirp is 1000 Hz then 500 Hz, one tick each.
  const auto& tones = desk.host.tones();
  ASSERT_EQ(tones.size(), 12u);
  EXPECT_EQ(tones[1].hz, 500);
  EXPECT_DOUBLE_EQ(tones[0].seconds, Speaker::kTickSeconds);
}

TEST(ReadLine, ThePromptCanBeRefusedTwiceAndAsksAgainOnTheNextRows) {
  Desk desk("1,2{Enter}\"ab\"x{Enter} ok {Enter}");
  EXPECT_EQ(desk.pc.keyboard.readLine("Say", true, false), "ok");
  const std::vector<std::string> rows = {"Say? 1,2",         "?Redo from start", "Say? \"ab\"x",
                                         "?Redo from start", "Say?  ok",         ""};
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(desk.row(r), rows[r - 1]) << r;
}

TEST(ReadLine, StaysOnRow25WithoutScrollingAndLeavesOldAnswersVisible) {
  Desk desk("12345{Enter}7{Enter}");
  desk.fillRows(23);
  const std::string prompt = "Your choice (0-3): ";
  desk.pc.screen.moveTextCursor(25, 1, true);
  EXPECT_EQ(desk.pc.keyboard.readLine(prompt, false, true), "12345");
  EXPECT_EQ(desk.pc.screen.cursorRow(), 25);
  EXPECT_EQ(desk.pc.screen.cursorColumn(), 25);
  desk.pc.screen.moveTextCursor(25, 1, true);
  EXPECT_EQ(desk.pc.keyboard.readLine(prompt, false, true), "7");
  // The editor neither clears nor reads what lies right of the answer.
  EXPECT_EQ(desk.row(25), prompt + "72345");
  EXPECT_EQ(desk.row(1), "row 1");
  EXPECT_EQ(desk.row(23), "row 23");
  EXPECT_EQ(desk.row(24), "");
}

TEST(ReadLine, LongAnswersWrapAndScrollLikePrintedText) {
  // The answer starts on row 24: when it passes column 40 the screen scrolls
  // and the part already typed moves up with it.  Editing at the start then
  // moves characters across the wrap.
  const std::string typed = repeat('a', 30) + repeat('b', 30);
  Desk desk(typed + "{Home}#{End}{Backspace}{Enter}");
  desk.fillRows(23);
  const std::string answer = desk.pc.keyboard.readLine("Q", true, false);
  const std::string expected = std::string("#").append(typed, 0, 59);
  EXPECT_EQ(answer, expected);
  // Two scrolls: the wrap of the answer and the line end after Enter.
  EXPECT_EQ(desk.row(1), "row 3");
  EXPECT_EQ(desk.row(22), "Q? " + expected.substr(0, 37));
  EXPECT_EQ(desk.row(23), expected.substr(37));
  EXPECT_EQ(desk.row(24), "");
  EXPECT_EQ(desk.pc.screen.cursorRow(), 24);
  EXPECT_EQ(desk.pc.screen.cursorColumn(), 1);
}

TEST(ReadLine, AMenuAnswerPastRow25ScrollsOnceAsItGrowsAndNotWhenEdited) {
  // From row 25 a line end scrolls rows 1-24 and goes on at row 24; editing
  // the answer afterwards redraws its cells in place, column 40 included.
  Desk desk("The quick brown fox jumps over{Home}>>{Left}{Del}{End}{Backspace}{Enter}");
  desk.fillRows(23);
  desk.pc.screen.moveTextCursor(25, 1, true);
  EXPECT_EQ(desk.pc.keyboard.readLine("Your choice (0-3): ", false, true),
            ">The quick brown fox jumps ove");
  EXPECT_EQ(desk.row(1), "row 2");
  EXPECT_EQ(desk.row(22), "row 23");
  EXPECT_EQ(desk.row(23), "");
  EXPECT_EQ(desk.row(24), "jumps ove");
  EXPECT_EQ(desk.row(25), "Your choice (0-3): >The quick brown fox");
  EXPECT_EQ(desk.pc.screen.cursorRow(), 24);
  EXPECT_EQ(desk.pc.screen.cursorColumn(), 10);
}

TEST(ReadLine, RetypingOverAWrapAlreadyMadeDoesNotScrollAgain) {
  // The answer reaches column 40 of row 24 once, which scrolls; shrinking
  // and growing it there again, or erasing it and typing it anew, must not
  // scroll the rows above away one by one.
  Desk desk(repeat('a', 40) + "{Backspace}b{Backspace}c{Esc}" + repeat('d', 41) + "{Enter}");
  desk.fillRows(23);
  EXPECT_EQ(desk.pc.keyboard.readLine("", false, true), repeat('d', 41));
  EXPECT_EQ(desk.row(1), "row 2");
  EXPECT_EQ(desk.row(22), "row 23");
  EXPECT_EQ(desk.row(23), repeat('d', 40));
  EXPECT_EQ(desk.row(24), "d");
  EXPECT_EQ(desk.pc.screen.cursorRow(), 24);
  EXPECT_EQ(desk.pc.screen.cursorColumn(), 2);

  // The same from the last cell of row 25, where the menu's answer starts.
  Desk menu("y{Esc}y{Backspace}z{Enter}");
  menu.fillRows(23);
  menu.pc.screen.moveTextCursor(25, 1);
  EXPECT_EQ(menu.pc.keyboard.readLine(repeat('>', 39), false, true), "z");
  EXPECT_EQ(menu.row(1), "row 2");
  EXPECT_EQ(menu.row(25), repeat('>', 39) + "z");
  EXPECT_EQ(menu.pc.screen.cursorRow(), 24);
  EXPECT_EQ(menu.pc.screen.cursorColumn(), 1);
}

TEST(ReadLine, CtrlCEndsTheRunAfterBreakOnTheNextRow) {
  for (const char* key : {"{Ctrl-C}", "{Ctrl-Break}"}) {
    Desk desk(std::string("abc{Home}") + key + "more{Enter}");
    try {
      desk.pc.keyboard.readLine("Q", true, false);
      FAIL() << "Ctrl-C must end the run";
    } catch (const RunEnded& end) {
      EXPECT_EQ(end.reason(), EndReason::Break);
    }
    EXPECT_EQ(desk.row(1), "Q? abc");
    EXPECT_EQ(desk.row(2), "*Break*");
  }
}

TEST(ReadLine, ShowsTheTypingBlockOnlyWhileWaiting) {
  Desk desk("{pause:0.1}a{Enter}");
  // While the editor waits for the first key, the cell after the prompt is
  // the solid block of colour 3.
  std::vector<int> litDuringWait;
  desk.onFrame.call = [&](const Picture& picture, std::int64_t) {
    int lit = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 24; x < 32; ++x) lit += picture.at(x, y) == 3;
    }
    litDuringWait.push_back(lit);
  };
  EXPECT_EQ(desk.pc.keyboard.readLine("Q", true, false), "a");
  ASSERT_FALSE(litDuringWait.empty());
  EXPECT_EQ(litDuringWait.front(), 64);
  // Afterwards the cell holds only the glyph of "a": the block is gone.
  int lit = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 24; x < 32; ++x) lit += desk.pc.picture.at(x, y) == 3;
  }
  EXPECT_GT(lit, 0);
  EXPECT_LT(lit, 64);
}

struct IntegerCase {
  const char* typed;
  std::int16_t value;  // when accepted
  bool overflow;       // refused with "Overflow" before "?Redo from start"
  bool redo;           // refused at all
};

const IntegerCase kIntegerCases[] = {
    {"3.7", 4, false, false},
    {"", 0, false, false},
    {"-2.5", -3, false, false},
    {"  12  ", 12, false, false},
    {"1 2", 12, false, false},
    {"&HFFFF", -1, false, false},
    {"&H1F", 31, false, false},
    {"32767.4", 32767, false, false},
    {"-32768", -32768, false, false},
    {"1e3", 1000, false, false},
    {"2.5#", 3, false, false},
    {"-", 0, false, false},
    {"32767.5", 0, true, true},
    {"-32769", 0, true, true},
    {"1E39", 0, true, true},
    {"&H10000", 0, true, true},
    {"12ab", 0, false, true},
    {"1,2", 0, false, true},
    {"\"5\"", 0, false, true},
    {"E5", 0, false, true},
    {"abc", 0, false, true},
    {"2.5#x", 0, false, true},
    // A number too large is "Overflow" first, whether or not more follows.
    {"1E39x", 0, true, true},
    {"99999x", 0, true, true},
    {"&H10000x", 0, true, true},
    {"32767.5 ,", 0, true, true},
    {"3,4", 0, false, true},
};

TEST(ReadInteger, AcceptsOneNumberRoundedAndRefusesTheRest) {
  for (const IntegerCase& c : kIntegerCases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    Desk desk(std::string(c.typed) + "{Enter}5{Enter}");
    const std::int16_t value = desk.pc.keyboard.readInteger("N", true, false);
    EXPECT_EQ(value, c.redo ? 5 : c.value);
    std::string echoed = std::string("N? ") + c.typed;
    echoed.erase(echoed.find_last_not_of(' ') + 1);
    EXPECT_EQ(desk.row(1), echoed);
    std::vector<std::string> after;
    if (c.overflow) after.push_back("Overflow");
    if (c.redo) after.insert(after.end(), {"?Redo from start", "N? 5"});
    after.push_back("");
    for (std::size_t k = 0; k < after.size(); ++k) {
      EXPECT_EQ(desk.row(static_cast<int>(k) + 2), after[k]) << "row " << k + 2;
    }
  }
}

// Whatever keys come, the answer stays within 255 characters and the cursor
// on the screen.  Where the line has room to run on (from row 1), the screen
// shows exactly the answer: nothing removed lingers and nothing is lost.
TEST(ReadLine, ArbitraryKeysKeepTheLineAndTheScreenInStep) {
  // No quote marks or commas, so the answer is the typed line, trimmed.
  const std::vector<std::string> pool = {"a",           "b",     "x",      "7",       " ",
                                         "{Backspace}", "{Del}", "{Left}", "{Right}", "{Home}",
                                         "{End}",       "{Tab}", "{Up}",   "{F3}",    "{Ins}"};
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    std::string script;
    const int length = 100 + static_cast<int>(rng() % 500);
    for (int k = 0; k < length; ++k) {
      const std::size_t pick = rng() % (pool.size() * 3);
      script += pick < pool.size() ? pool[pick] : (pick % 97 == 0 ? "{Esc}" : "x");
    }
    script += "{Enter}";
    const bool onRow25 = round % 2 == 1;
    SCOPED_TRACE(script);
    Desk desk(script);
    if (onRow25) {
      desk.fillRows(23);
      desk.pc.screen.moveTextCursor(25, 1);
    }
    const std::string answer =
        desk.pc.keyboard.readLine(onRow25 ? "Your choice (0-3): " : "", false, onRow25);
    EXPECT_LE(answer.size(), KeyboardServices::kMaxAnswer);
    EXPECT_GE(desk.pc.screen.cursorRow(), 1);
    EXPECT_LE(desk.pc.screen.cursorRow(), kTextRows);
    EXPECT_GE(desk.pc.screen.cursorColumn(), 1);
    EXPECT_LE(desk.pc.screen.cursorColumn(), kTextColumns);
    if (!onRow25) {
      std::string shown;
      for (int r = 1; r <= kTextRows; ++r) {
        for (int c = 1; c <= kTextColumns; ++c) shown += desk.pc.screen.textAt(r, c);
      }
      shown.erase(shown.find_last_not_of(' ') + 1);
      shown.erase(0, shown.find_first_not_of(' '));
      EXPECT_EQ(shown, answer);
    }
  }
}

}  // namespace
}  // namespace orbiline
