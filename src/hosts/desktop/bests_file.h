#pragma once

#include <string>

#include "hosts/common/bests.h"

namespace orbiline::desktop {

// The personal bests as the desktop keeps them: one file in the user's state
// folder, $XDG_STATE_HOME/orbiline/bests (by default
// ~/.local/state/orbiline/bests), written whole or not at all.
class BestsFile {
 public:
  explicit BestsFile(std::string path) : path_(std::move(path)) {}
  // Where the file is, from those two variables' values (null when unset);
  // "" without either.
  static std::string pathFor(const char* stateHome, const char* home);

  const std::string& path() const { return path_; }
  // The bests kept, none when there is no file.  A file that is not a bests
  // file is never lost: it is set aside beside itself, as
  // bests.damaged-YYYYMMDD-HHMMSS, the bests start afresh, and `problem`
  // says so in one line.  An unreadable file is the same, left where it is.
  Bests load(std::string& problem);
  // Writes them, making the folders it needs; false with `problem` set when
  // the file cannot be written, or when a damaged file could not be set
  // aside and writing would lose it.
  bool save(const Bests& bests, std::string& problem) const;

 private:
  std::string path_;
  bool keepOut_ = false;  // a damaged file stayed where it is
};

}  // namespace orbiline::desktop
