#include "hosts/desktop/sdl_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "io/key_script.h"
#include "platform/costs.h"
#include "shell/mode_sequencer.h"

namespace orbiline {
namespace {

constexpr std::int64_t kSecond = costs::kNanosPerSecond;

// A stand-in for the desktop while it records: keys come at times of the
// user's choosing, whatever the program is doing, and go to the program the
// way the recording host hands them over, one to each look at an empty
// keyboard once they have come; the window is closed at a chosen time.
class TypingHost final : public Host {
 public:
  TypingHost(int second, std::vector<std::pair<double, std::string>> typed, double closeAt)
      : recording_(second),
        second_(second),
        typed_(typed.begin(), typed.end()),
        closeAt_(static_cast<std::int64_t>(closeAt * kSecond)) {}

  bool hasColourScreen() override { return true; }
  void enterGraphics() override {}
  void leaveGraphics() override {}
  void writeTerminal(std::string_view text) override { terminal_ += text; }
  std::optional<EndReason> frame(const Picture& picture, std::int64_t, KeyQueue&) override {
    last_ = picture;
    ++frames_;
    return std::nullopt;
  }
  std::optional<EndReason> idlePoll(std::int64_t now, KeyQueue& keys) override {
    if (now >= closeAt_) {
      recording_.close(now);
      return EndReason::Closed;
    }
    if (keys.empty() && !typed_.empty() && now >= typed_.front().first * kSecond) {
      recording_.key(now, typed_.front().second);
      keys.push(typed_.front().second);
      typed_.pop_front();
    }
    return std::nullopt;
  }
  void startTone(double, double, std::int64_t) override {}
  void stopTone(std::int64_t) override {}
  int clockSeconds() override { return second_; }

  desktop::KeyRecording recording_;
  Picture last_;
  std::uint64_t frames_ = 0;
  std::string terminal_;

 private:
  int second_;
  std::deque<std::pair<double, std::string>> typed_;
  std::int64_t closeAt_;
};

TEST(KeyRecording, TheReplayOfARecordedRunEndsAsTheRunDid) {
  // The computer solves a maze, answers typed at odd moments and some ahead
  // of the program (while it draws and searches); then a key at the route,
  // a game of play with moves typed ahead, and the window closed mid-game.
  TypingHost desktop(23,
                     {{0.37, "2"},
                      {0.37, "\r"},
                      {1.234567891, "9"},
                      {1.3, "\r"},
                      {1.3, "4"},
                      {1.3, "\r"},
                      {2.5, "x"},
                      {14.0, " "},
                      {15.5, "1"},
                      {15.5, "\r"},
                      {16.0, "6"},
                      {16.1, "\r"},
                      {16.2, "3"},
                      {16.2, "\r"},
                      {17.0, " "},
                      {20.0, std::string(1, '\0') + 'P'},
                      {20.0, std::string(1, '\0') + 'M'},
                      {20.0, "S"},
                      {21.5, "{"}},
                     25.75);
  Program program(desktop);
  program.run();

  const std::string script = desktop.recording_.text();
  ASSERT_EQ(recordedSecond(script), 23) << script;
  HeadlessHost::Options options;
  options.second = *recordedSecond(script);
  options.keepLastFrame = true;
  HeadlessHost replay(options, parseKeyScript(script));
  Program replayed(replay);
  replayed.run();

  EXPECT_EQ(replayed.endReason(), EndReason::Closed);
  EXPECT_EQ(replayed.pc().clock.now(), program.pc().clock.now()) << script;
  EXPECT_EQ(replay.framesShown(), desktop.frames_);
  EXPECT_EQ(replay.lastFrame().pixels, desktop.last_.pixels);
  EXPECT_EQ(replay.lastFrame().palette, desktop.last_.palette);
  EXPECT_EQ(replay.terminal(), desktop.terminal_);
  EXPECT_EQ(replay.pendingSteps(), 0u);
}

TEST(KeyRecording, WritesPausesToTheNanosecondAndSkipsWhatNoKeyGives) {
  desktop::KeyRecording recording(5);
  recording.key(1'500'000'000, "1");
  recording.key(1'500'000'001, "\r");
  recording.key(2'000'000'000, std::string(1, '\0') + 'x');  // no key of the PC's
  recording.key(62'000'000'000, "{");
  recording.close(62'250'000'000);
  const std::string text = recording.text();
  EXPECT_EQ(text.substr(text.find('\n') + 1),
            "{pause:1.500000000}1\n{pause:0.000000001}{Enter}\n{pause:60.499999999}{{\n"
            "{pause:0.250000000}{close}\n");
  EXPECT_EQ(recordedSecond(text), 5);
}

}  // namespace
}  // namespace orbiline
