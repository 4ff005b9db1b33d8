#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "hosts/headless_host.h"
#include "hosts/key_script.h"
#include "shell/mode_sequencer.h"

namespace orbiline {
namespace {

std::string trimmedRow(Program& program, int row) {
  std::string text = program.pc().screen.textRow(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(Program, WithoutTheColourScreenPrintsTwoLinesAndEnds) {
  HeadlessHost::Options options;
  options.colourScreen = false;
  HeadlessHost host(options, parseKeyScript("1{Enter}"));
  Program program(host);

  EXPECT_EQ(program.run(), 1);
  EXPECT_EQ(program.endReason(), EndReason::NoScreen);
  EXPECT_EQ(host.terminal(), "Must have Color/Graphics card!\nreturning to DOS\n");
  EXPECT_FALSE(host.inGraphics());
  EXPECT_FALSE(program.pc().screen.inGraphicsMode());
  EXPECT_TRUE(host.tones().empty());
  // No menu: the keys were never asked for.
  EXPECT_EQ(host.pendingSteps(), 2u);
}

TEST(Program, AnswersThatCountAsZeroQuit) {
  for (std::string_view typed : {"", "0", "quit", "0.4", "-0.4", " 0 "}) {
    HeadlessHost host(HeadlessHost::Options{}, parseKeyScript(std::string(typed) + "{Enter}x"));
    Program program(host);
    EXPECT_EQ(program.run(), 0) << typed;
    EXPECT_EQ(program.endReason(), EndReason::Quit) << typed;
    EXPECT_TRUE(host.tones().empty()) << typed;
    EXPECT_FALSE(host.inGraphics()) << typed;
    EXPECT_FALSE(program.pc().screen.inGraphicsMode()) << typed;
    EXPECT_TRUE(host.terminal().empty()) << typed;
    EXPECT_EQ(host.pendingSteps(), 1u) << typed;
  }
}

TEST(Program, RunThatEndsInGraphicsGivesTheHostItsTextScreenBack) {
  // The script runs dry at the menu prompt.
  HeadlessHost host(HeadlessHost::Options{}, parseKeyScript("4{Enter}"));
  Program program(host);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.endReason(), EndReason::Idle);
  EXPECT_EQ(host.tones().size(), 1u);
  EXPECT_FALSE(host.inGraphics());
  EXPECT_EQ(trimmedRow(program, 1), "--------------- Orbiline --------------");
}

TEST(Program, CtrlBreakInAnAnswerEndsTheRun) {
  HeadlessHost host(HeadlessHost::Options{}, parseKeyScript("2{Enter}1{Ctrl-Break}"));
  Program program(host);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(program.endReason(), EndReason::Break);
  EXPECT_FALSE(host.inGraphics());
}

TEST(Program, EntryPointRunsOneWholeProgram) {
  HeadlessHost host(HeadlessHost::Options{}, parseKeyScript("0{Enter}"));
  EXPECT_EQ(runProgram(host), 0);
  EXPECT_EQ(host.pendingSteps(), 0u);
}

}  // namespace
}  // namespace orbiline
