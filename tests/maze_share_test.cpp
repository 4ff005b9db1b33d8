#include "hosts/common/maze_share.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "shell/mode_sequencer.h"

namespace orbiline {
namespace {

using Change = MazeShareWatch::Change;

struct Watched {
  std::vector<Change> changes;
  std::optional<SharedMaze> firstOffer;
  std::uint64_t drawsAtOffer = 0;
  std::uint64_t drawsAtEnd = 0;
};

// Runs the whole program headless with the share watch every host uses.
Watched watchRun(const std::string& keys) {
  HeadlessHost::Options options;
  options.second = 7;
  HeadlessHost host(options, parseKeyScript(keys));
  Program program(host);
  Watched seen;
  ShareOffer share(program, [&](const std::optional<SharedMaze>& offer) {
    seen.changes.push_back(offer ? Change::Offer : Change::Withdraw);
    if (offer && !seen.firstOffer) {
      seen.firstOffer = offer;
      seen.drawsAtOffer = program.pc().random.draws();
    }
  });
  host.watch(share);
  program.run();
  seen.drawsAtEnd = program.pc().random.draws();
  return seen;
}

TEST(MazeShareWatch, OffersOnlyTheFirstMazeOfARunOnceItIsBuilt) {
  const struct {
    const char* name;
    std::string keys;
    std::vector<Change> changes;
    std::optional<SharedMaze> offer;
  } cases[] = {
      {"computer solves", "2{Enter}10{Enter}4{Enter}", {Change::Offer}, SharedMaze{2, 10, 4}},
      {"you solve, past the instructions",
       "1{Enter}5{Enter}3{Enter}x{Esc}",
       {Change::Offer},
       SharedMaze{1, 5, 3}},
      // The counts that count are the accepted ones, whatever was refused or
      // how the menu answer was written.
      {"refused counts",
       "2{Enter}2{Enter}3{Enter}99{Enter}2{Enter}",
       {Change::Offer},
       SharedMaze{2, 3, 2}},
      {"menu answer 01", "01{Enter}4{Enter}2{Enter}{Esc}", {Change::Offer}, SharedMaze{1, 4, 2}},
      // A second maze draws on from where the first left the random numbers,
      // so the offer goes when it starts.
      {"a second maze",
       "2{Enter}3{Enter}2{Enter}x2{Enter}4{Enter}2{Enter}",
       {Change::Offer, Change::Withdraw},
       SharedMaze{2, 3, 2}},
      // The show draws first: no maze of this run can be built again.
      {"after the show", "3{Enter}{pause:3}x2{Enter}3{Enter}2{Enter}", {}, std::nullopt},
      {"quit at once", "0{Enter}", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const Watched seen = watchRun(c.keys);
    EXPECT_EQ(seen.changes, c.changes) << c.name;
    EXPECT_EQ(seen.firstOffer, c.offer) << c.name;
    // Offered when the generator was done: the one-maze runs draw no more.
    if (c.offer && c.changes.size() == 1) {
      EXPECT_EQ(seen.drawsAtOffer, seen.drawsAtEnd) << c.name;
    }
  }
}

}  // namespace
}  // namespace orbiline
