/*
 * Pins down the keyboard queue's capacity and order, and the exit status that goes with each
 * reason for ending a run.
 */
#include <gtest/gtest.h>

#include "platform/host.h"

namespace orbiline {
namespace {

TEST(KeyQueue, KeepsTypingOrderAndDropsKeysBeyondFifteen) {
  KeyQueue queue;
  for (int i = 0; i < 20; ++i) {
    // The push at i = 15 is the first refused: a full queue drops the new key and keeps the old
    // ones.
    EXPECT_EQ(queue.push(std::string(1, static_cast<char>('a' + i))), i < 15) << i;
  }
  EXPECT_EQ(queue.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(queue.pop(), std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(queue.pop(), std::nullopt);
}

TEST(RunEnded, OnlyAMissingScreenIsAFailure) {
  for (auto reason :
       {EndReason::Quit, EndReason::Break, EndReason::Closed, EndReason::Idle, EndReason::Limit}) {
    EXPECT_EQ(RunEnded(reason).exitStatus(), 0) << endReasonName(reason);
  }
  EXPECT_EQ(RunEnded(EndReason::NoScreen).exitStatus(), 1);
}

}  // namespace
}  // namespace orbiline
