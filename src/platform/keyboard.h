#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/virtual_clock.h"

namespace orbiline {

// Key strings: "" for no key, one character for a key with a code, and a zero
// character followed by the scan code for a key without one.
namespace keys {
inline const std::string kEnter = "\r";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline const std::string kEsc = "\x1b";
inline const std::string kCtrlC = "\x03";
inline std::string extended(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}
inline const std::string kUp = extended(72);
inline const std::string kDown = extended(80);
inline const std::string kLeft = extended(75);
inline const std::string kRight = extended(77);
inline const std::string kHome = extended(71);
inline const std::string kEnd = extended(79);
inline const std::string kPgUp = extended(73);
inline const std::string kPgDn = extended(81);
inline const std::string kIns = extended(82);
inline const std::string kDel = extended(83);
inline std::string function(int n) { return extended(58 + n); }  // F1-F10: 59-68
}  // namespace keys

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
