#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "hosts/common/run_watch.h"
#include "platform/screen.h"
#include "shell/mode_sequencer.h"

namespace orbiline {

// The program's text rows as they change, for what reads them out (a screen
// reader's live region): after each frame, `changed` is called for each row
// whose text is not what it was, and only for those, so the reader announces
// just what is new.
class TextMirror final : public RunWatch {
 public:
  using Changed = std::function<void(int row, const std::string& text)>;
  TextMirror(const Program& program, Changed changed)
      : program_(program), changed_(std::move(changed)) {}

  void frameShown(const Picture& picture, std::int64_t virtualNanos) override;

 private:
  const Program& program_;
  Changed changed_;
  std::array<std::string, kTextRows> rows_;
};

}  // namespace orbiline
