#include "hosts/common/play_clock.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/bests.h"
#include "hosts/common/daily_maze.h"
#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "replay.h"
#include "shell/mode_sequencer.h"
#include "support/route.h"
#include "support/scratch_folder.h"

namespace orbiline {
namespace {

constexpr int kSecond = 7;
constexpr MazeShape kShape{5, 2, 2};  // 6 vertices, 3 levels

// The route's steps, one key each.
std::vector<std::string> stepsOf(const std::string& route) {
  std::vector<std::string> steps;
  for (std::size_t i = 0; i < route.size();) {
    const std::size_t end = route.find('}', i) + 1;
    steps.push_back(route.substr(i, end - i));
    i = end;
  }
  return steps;
}

// A game of 6 x 3 played through the replay from a key script typed after
// the answers (menu answer 01: no instructions page), and the game the state
// dump shows.
class PlayClockRun : public ScratchFolderTest {
 protected:
  nlohmann::json gameOf(const std::string& afterAnswers,
                        const std::string& answers = "01{Enter}6{Enter}3{Enter}") {
    const std::string state = path("state.json");
    std::ostringstream out, err;
    const int status = replayMain({"--second", std::to_string(kSecond), "--keys",
                                   answers + afterAnswers, "--idle", "0.5", "--state", state},
                                  out, err);
    EXPECT_EQ(status, 0) << err.str();
    return nlohmann::json::parse(readFile(state)).at("game");
  }
};

TEST_F(PlayClockRun, CountsEveryMoveOfAWalkToTheCentre) {
  const std::vector<std::string> route = stepsOf(testing::routeToCentre(kSecond, kShape));
  ASSERT_GE(route.size(), 3u);
  // Up from the start is the outer wall: no move.  S saves the start, two
  // steps away R brings the cursor back (one move), R again has nothing to
  // return to (a beep, no move); then the whole way in, the last step into
  // the centre.
  const std::string walk =
      "{Up}S" + route[0] + route[1] + "RR" + testing::routeToCentre(kSecond, kShape);
  const nlohmann::json game = gameOf("{pause:0.5}" + walk);
  EXPECT_EQ(game.at("moves"), 2 + 1 + route.size());
  EXPECT_EQ(game.at("centreReached"), true);
}

TEST_F(PlayClockRun, TimesFromTheFirstKeyToTheCentreInVirtualSeconds) {
  const std::string route = testing::routeToCentre(kSecond, kShape);
  const double plain = gameOf(route).at("seconds");
  EXPECT_GT(plain, 0.0);
  // Time before the first key is no one's; time standing in the maze is the
  // player's.
  const std::vector<std::string> steps = stepsOf(route);
  std::string halfway;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    halfway += steps[i];
    if (i == 0) halfway += "{pause:2}";
  }
  const double late = gameOf("{pause:3}" + route).at("seconds");
  const double stood = gameOf(halfway).at("seconds");
  constexpr double kFrame = 1.0 / 60;
  EXPECT_NEAR(late, plain, 1.5 * kFrame);
  // The pause counts from the key before it, which the walk without it
  // follows within a few frames: two seconds more, a little less.
  EXPECT_GT(stood - plain, 1.8);
  EXPECT_LT(stood - plain, 2 + 1.5 * kFrame);
}

TEST_F(PlayClockRun, NoGameToShowWhenItIsGivenUpOrAnotherChoiceIsMade) {
  EXPECT_TRUE(gameOf("{pause:0.3}{Down}{Esc}").is_null());
  EXPECT_TRUE(gameOf("", "2{Enter}6{Enter}3{Enter}").is_null());
  // Unfinished: the clock and count so far.
  const nlohmann::json open = gameOf("{pause:0.3}{Up}");
  EXPECT_EQ(open.at("moves"), 0);
  EXPECT_EQ(open.at("centreReached"), false);
}

TEST(PlayClock, TellsEachChangeAPlayerWouldSee) {
  HeadlessHost::Options options;
  options.second = kSecond;
  HeadlessHost host(options, parseKeyScript("01{Enter}6{Enter}3{Enter}{pause:1.5}{Up}{pause:2.2}" +
                                            testing::routeToCentre(kSecond, kShape)));
  Program program(host);
  std::vector<std::optional<GameFigures>> told;
  PlayClock clock(program, [&](const std::optional<GameFigures>& g) { told.push_back(g); });
  host.watch(clock);
  program.run();
  ASSERT_GE(told.size(), 4u);
  // The game appears at nothing on the clock, goes on in whole seconds and
  // ends once, finished.
  ASSERT_TRUE(told.front());
  EXPECT_EQ(told.front()->seconds, 0);
  EXPECT_EQ(told.front()->vertices, 6);
  EXPECT_EQ(told.front()->levels, 3);
  int finished = 0;
  for (std::size_t i = 1; i < told.size(); ++i) {
    ASSERT_TRUE(told[i]);
    finished += told[i]->finished ? 1 : 0;
    if (!told[i]->finished) {
      EXPECT_NE(told[i], told[i - 1]);
    }
  }
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(told.back()->finished);
  EXPECT_GE(told.back()->seconds, 2.2);
  EXPECT_EQ(figuresText(*told.back()).find(clockText(told.back()->seconds)), 0u);
}

TEST(PlayClock, TextsAsAPlayerReadsThem) {
  EXPECT_EQ(clockText(0), "0:00");
  EXPECT_EQ(clockText(83.99), "1:23");
  EXPECT_EQ(clockText(725), "12:05");
  EXPECT_EQ(clockText(3723), "1:02:03");
  EXPECT_EQ(figuresText({24, 8, 83.5, 152, true}), "1:23 \u00b7 152 moves");
  EXPECT_EQ(figuresText({3, 2, 4, 1, true}), "0:04 \u00b7 1 move");
  const Best best{24, 8, 70.2, 140, "2026-12-01"};
  EXPECT_EQ(endOfGameText({24, 8, 83.5, 152, true}, false, &best),
            "1:23 \u00b7 152 moves \u00b7 best 1:10");
  EXPECT_EQ(endOfGameText({24, 8, 63.5, 152, true}, true, &best),
            "1:03 \u00b7 152 moves \u00b7 a new best");
}

TEST(Bests, KeepTheFastestOfEachShapeAndReadBackWhatTheyWrite) {
  Bests bests;
  EXPECT_TRUE(bests.offer({24, 8, 90, 160, true}, "2026-12-18"));
  EXPECT_FALSE(bests.offer({24, 8, 95, 100, true}, "2026-12-19"));  // slower, fewer moves
  EXPECT_TRUE(bests.offer({24, 8, 90, 150, true}, "2026-12-19"));   // as fast, fewer moves
  EXPECT_TRUE(bests.offer({3, 2, 4.25, 3, true}, "2026-12-19"));
  EXPECT_FALSE(bests.offer({12, 5, 1, 1, false}, "2026-12-19"));  // unfinished: no best
  ASSERT_EQ(bests.all().size(), 2u);
  EXPECT_EQ(bests.all()[0], (Best{3, 2, 4.25, 3, "2026-12-19"}));
  EXPECT_EQ(bests.all()[1], (Best{24, 8, 90, 150, "2026-12-19"}));
  const std::optional<Bests> again = Bests::read(bests.text());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->all(), bests.all());
  EXPECT_NE(bestsListing(bests).find("24 \u00d7 8 "), std::string::npos);
  EXPECT_TRUE(Bests::read("")->all().empty());
}

TEST(Bests, ADamagedTextIsRefusedNamingItsLine) {
  const std::string heading = std::string(Bests::kHeading) + "\n";
  const struct {
    std::string text;
    int line;
  } cases[] = {
      {heading + "24 8 90.5 150 2026-12-19\ngarbage\n", 3},
      {heading + "24 8 -1 150 2026-12-19\n", 2},
      {heading + "2 8 9 150 2026-12-19\n", 2},
      {heading + "24 8 nan 150 2026-12-19\n", 2},
      {heading + "24 8 9 150 19-12-2026\n", 2},
      {heading + "24 8 9 150\n", 2},
      {"24 8 9 150 2026-12-19\n24 8 8 140 2026-12-19\n", 2},  // one shape twice
      {std::string("\x89PNG\r\n", 6), 1},
  };
  for (const auto& c : cases) {
    int line = 0;
    EXPECT_FALSE(Bests::read(c.text, &line)) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
  }
}

TEST(DailyMaze, OneMazeADayFromTheDateInUtcAlone) {
  // 2026-12-19 is day 20806 since 1970-01-01.
  const DailyMaze today = dailyMazeAt(20806LL * 86400 + 3600 * 23 + 59 * 60);
  EXPECT_EQ(today.date, "2026-12-19");
  EXPECT_EQ(today, dailyMaze(20806));
  EXPECT_EQ(dailyMazeAt(20806LL * 86400), today);  // midnight UTC begins the day
  // Two days' mazes as the rule makes them, which the web page's test and
  // the desktop's find for the same dates.
  EXPECT_EQ(today, (DailyMaze{"2026-12-19", 14, 30, 8}));
  EXPECT_EQ(dailyMaze(20807), (DailyMaze{"2026-12-20", 1, 12, 5}));
  EXPECT_EQ(dailyMaze(19782).date, "2024-02-29");
  EXPECT_EQ(dailyMaze(0).date, "1970-01-01");
  // Every day's maze a real one; neighbouring days differ.
  int differ = 0;
  for (std::int64_t day = 20000; day < 20400; ++day) {
    const DailyMaze m = dailyMaze(day);
    ASSERT_GE(m.second, 0);
    ASSERT_LE(m.second, 59);
    ASSERT_GE(m.vertices, 3);
    ASSERT_LE(m.vertices, 61);
    ASSERT_GE(m.levels, 2);
    ASSERT_LE(m.levels, 18);
    const DailyMaze next = dailyMaze(day + 1);
    differ += (m.second != next.second || m.vertices != next.vertices) ? 1 : 0;
  }
  EXPECT_GE(differ, 390);
  EXPECT_EQ(dailyShareText({"2026-12-19", 5, 24, 8}, {24, 8, 83, 152, true}),
            "Orbiline 2026-12-19 \u00b7 24 \u00d7 8 \u00b7 1:23 \u00b7 152 moves");
}

}  // namespace
}  // namespace orbiline
