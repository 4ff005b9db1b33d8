#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/pc_keys.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/virtual_clock.h"

namespace orbiline {

// The keyboard services: key polling and typed answers with their line
// editor.  The number services live in numbers.h.
class KeyboardServices {
 public:
  static constexpr std::size_t kMaxAnswer = 255;

  KeyboardServices(KeyQueue& keys, VirtualClock& clock, ScreenServices& screen, Speaker& speaker,
                   Host& host);

  // Never waits: "" when no key is waiting.  Ctrl-Break/Ctrl-C ("\x03")
  // silences a sounding beep.
  std::string pollKey();
  // Whether a key is waiting, leaving it in the queue.  Never waits.
  bool keyWaiting();
  // One typed answer, edited on the screen; see the line editor for the keys.
  std::string readLine(std::string_view prompt, bool questionMark, bool stayOnLine);
  // One number, rounded half away from zero; asks again until one is given.
  std::int16_t readInteger(std::string_view prompt, bool questionMark, bool stayOnLine);

 private:
  // Prints the prompt and edits one answer; the line ends unless stayOnLine.
  std::string editAnswer(std::string_view prompt, bool questionMark, bool stayOnLine);
  // A refused answer: the message on its own line, then the question again.
  void redoFromStart();

  KeyQueue& keys_;
  VirtualClock& clock_;
  ScreenServices& screen_;
  Speaker& speaker_;
  Host& host_;
};

}  // namespace orbiline
