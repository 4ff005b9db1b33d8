/*
 * Plays scripted games on a headless host and checks what is reported around them: title lines,
 * text on stdout and stderr, and the file of best results. RunNotesRun::run builds a fresh host
 * and program for each call, attaches RunNotes, plays the keys and returns what was said as a
 * Told. The bests file in the scratch folder outlives a run, so a test can play twice and see the
 * second game measured against the first. The last test covers only the rule that picks where that
 * file lives.
 */
#include "hosts/desktop/run_notes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "io/output_file.h"
#include "shell/mode_sequencer.h"
#include "support/route.h"
#include "support/scratch_folder.h"

namespace orbiline::desktop {
namespace {

namespace fs = std::filesystem;

// The maze follows from this value, so the host, the notes and the route must share it. With a
// different one in any of them, the walk in game() would no longer fit the maze.
constexpr int kSecond = 7;
constexpr MazeShape kShape{5, 2, 2};  // 6 vertices, 3 levels

// What a run told of itself: the title lines, and what went to stdout and
// stderr.
struct Told {
  std::vector<std::string> titles;
  std::string out;
  std::string err;
};

class RunNotesRun : public ScratchFolderTest {
 protected:
  Told run(const std::string& keys, std::optional<DailyMaze> daily = std::nullopt,
           bool shareLink = true) {
    HeadlessHost::Options options;
    options.second = kSecond;
    HeadlessHost host(options, parseKeyScript(keys));
    Program program(host);
    Told told;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    {
      // The inner block ends the life of notes before contents() closes the two streams it was
      // given, so it cannot hold a closed stream.
      RunNotes notes(program, BestsFile(bestsPath()), daily, [] { return kSecond; }, shareLink,
                     {[&](std::string line) { told.titles.push_back(std::move(line)); }, out, err});
      // Watching has to start before the program runs, or the first titles would be missed;
      // runEnded comes after it because the share line is said once the run is over.
      notes.watchOn(host);
      program.run();
      notes.runEnded();
    }
    told.out = contents(out);
    told.err = contents(err);
    return told;
  }

  std::string bestsPath() const { return path("state/orbiline/bests"); }
  static std::string game() {
    // The typed 6 and 3 are counts and must agree with kShape, which holds the highest numbers 5
    // and 2: the route is worked out from kShape, not from what was typed.
    return "01{Enter}6{Enter}3{Enter}{pause:0.5}" + testing::routeToCentre(kSecond, kShape);
  }

 private:
  static std::string contents(std::FILE* f) {
    std::string text;
    std::rewind(f);
    // c is an int because EOF lies outside the range of byte values; a char could confuse the two.
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }
};

TEST_F(RunNotesRun, AGameWonShowsItsFiguresAndIsKeptAsTheBest) {
  const Told first = run(game());
  ASSERT_GE(first.titles.size(), 2u);
  EXPECT_EQ(first.titles.front(), "0:00 \u00b7 0 moves");
  EXPECT_NE(first.titles.back().find(" \u00b7 a new best"), std::string::npos)
      << first.titles.back();
  EXPECT_EQ(first.err, "");
  const std::optional<Bests> kept = Bests::read(readFile(bestsPath()));
  ASSERT_TRUE(kept);
  // The lookup takes counts, 6 vertices and 3 levels, not the highest numbers that MazeShape
  // stores.
  ASSERT_NE(kept->find(6, 3), nullptr);

  // The same walk again, no faster: the best it is measured against.
  const Told again = run(game());
  EXPECT_NE(again.titles.back().find(" \u00b7 best 0:"), std::string::npos) << again.titles.back();
  // The first maze of a run can be built again: said once it is over.
  EXPECT_NE(
      first.out.find("This maze again: orbiline --second 7 --choice 1 --vertices 6 "
                     "--levels 3, or on the web page: ?second=7&choice=1&vertices=6&levels=3"),
      std::string::npos)
      << first.out;
}

TEST_F(RunNotesRun, TheShareLineOnlyWhenAskedFor) {
  EXPECT_EQ(run(game(), std::nullopt, false).out, "");
}

TEST_F(RunNotesRun, ADamagedBestsFileIsSetAsideWithOneLine) {
  // This test writes the file before any run has taken place, so it makes the folder itself.
  fs::create_directories(fs::path(bestsPath()).parent_path());
  writeWholeFile(bestsPath(), "not a bests file\n");
  const Told told = run(game());
  EXPECT_EQ(std::count(told.err.begin(), told.err.end(), '\n'), 1) << told.err;
  EXPECT_NE(told.err.find("damaged (line 1)"), std::string::npos) << told.err;
  // The damaged file kept whole beside the new one.
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(bestsPath()).parent_path())) {
    if (entry.path().filename().string().starts_with("bests.damaged-")) {
      ++aside;
      EXPECT_EQ(readFile(entry.path().string()), "not a bests file\n");
    }
  }
  EXPECT_EQ(aside, 1);
  // The won game has put a readable file back under the usual name, so the damage does not cost
  // the new result.
  EXPECT_TRUE(Bests::read(readFile(bestsPath())));
}

TEST_F(RunNotesRun, TodaysMazeEndsWithItsShareText) {
  const Told told = run(game(), DailyMaze{"2026-12-19", kSecond, 6, 3});
  EXPECT_NE(told.out.find("Orbiline 2026-12-19 \u00b7 6 \u00d7 3 \u00b7 0:"), std::string::npos)
      << told.out;
}

TEST_F(RunNotesRun, NothingIsShownOfAGameGivenUp) {
  const Told told = run("01{Enter}6{Enter}3{Enter}{pause:0.5}{Down}{Esc}{pause:0.5}0{Enter}");
  ASSERT_FALSE(told.titles.empty());
  // An empty last title means the figures were taken down again. A game left with Esc also writes
  // no bests file.
  EXPECT_EQ(told.titles.back(), "");
  EXPECT_FALSE(fs::exists(bestsPath()));
}

TEST(BestsFile, LivesInTheUsersStateFolder) {
  // The first folder is used only when it is an absolute path. A null or relative one falls back
  // to .local/state under the home folder, and with neither the path is empty.
  EXPECT_EQ(BestsFile::pathFor("/s", "/home/u"), "/s/orbiline/bests");
  EXPECT_EQ(BestsFile::pathFor(nullptr, "/home/u"), "/home/u/.local/state/orbiline/bests");
  EXPECT_EQ(BestsFile::pathFor("relative", "/home/u"), "/home/u/.local/state/orbiline/bests");
  EXPECT_EQ(BestsFile::pathFor(nullptr, nullptr), "");
}

}  // namespace
}  // namespace orbiline::desktop
