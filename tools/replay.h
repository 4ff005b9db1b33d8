#pragma once

#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hosts/common/play_clock.h"
#include "hosts/headless/headless_host.h"
#include "io/output_file.h"
#include "io/stop_signals.h"
#include "platform/picture.h"
#include "shell/mode_sequencer.h"

namespace orbiline {

// orbiline-replay: the whole program on the headless host, driven by a key
// script, writing what it showed.  Same arguments, same bytes out.
struct ReplayOptions {
  int second = 0;            // what the clock's seconds read, 0-59
  bool secondGiven = false;  // else a recorded script's own second counts
  std::string keys;          // the key script as typed (--keys)
  bool keysGiven = false;
  std::string keysFile;       // or the file it is read from (--keys-file)
  double idleSeconds = 1.0;   // end this long after the script is used up
  double limitSeconds = 900;  // end at this virtual time whatever happens
  bool noScreen = false;      // the host has no colour screen to give
  std::string pngPath;        // the final picture
  std::string framesDir;      // every shown frame, numbered
  std::string statePath;      // the JSON dump of the state
  bool force = false;         // replace outputs that are read-only files
  bool help = false;
  friend bool operator==(const ReplayOptions&, const ReplayOptions&) = default;
};

// A problem with the arguments, the script or an output file; its message is
// one line naming the problem.
class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The exit status for a ReplayError.
inline constexpr int kReplayUsageStatus = 2;

std::string replayUsage();
// Parses the arguments after the program name; throws ReplayError.
ReplayOptions parseReplayArgs(const std::vector<std::string>& args);
// What a run may be told from outside while it runs: stop signals, and where
// to say that it waits.  Without signals (a test calling in) a run is only
// stopped by its own end.
struct RunContext {
  StopSignals* stop = nullptr;
  std::ostream* err = nullptr;
};

// The key script the options name: --keys, or the contents of --keys-file.
// A pipe with no writer yet is waited for, and after a second of waiting the
// wait is told on the context's stream; a stop signal ends the wait (throws
// Stopped).
std::string loadKeyScript(const ReplayOptions& options, const RunContext& context = {});
// Host options for a run.
HeadlessHost::Options hostOptions(const ReplayOptions& options);

// Name of the PNG file of shown frame `number` (counted from 1).
std::string frameFileName(std::uint64_t number);

// Everything a test or a bug report wants to see after a run; `game`, the
// last game of choice 1 as the player's clock saw it, when there was one.
nlohmann::ordered_json stateJson(Program& program, const HeadlessHost& host,
                                 const std::optional<GameFigures>& game = std::nullopt);
// Write the state or a picture; throw ReplayError when the file cannot be
// written.
// A device or pipe that takes nothing yet is waited for until a stop signal
// comes (then Stopped is thrown).
void writeState(Program& program, const HeadlessHost& host, const std::optional<GameFigures>& game,
                const std::string& path, ReadOnly readOnly = ReadOnly::Refuse,
                StopSignals* stop = nullptr);
void writePicture(const Picture& picture, const std::string& path,
                  ReadOnly readOnly = ReadOnly::Refuse, StopSignals* stop = nullptr);

// Runs the program as the options say and writes the outputs they ask for.
// Returns the program's exit status; throws ReplayError, or Stopped when a
// stop signal came (after every file of the run is removed).
int runReplay(const ReplayOptions& given, const RunContext& context = {});

// The tool: usage on `out`, a one-line message on `err` for a ReplayError
// (exit status 2) or a stop signal (128 + its number), otherwise the
// program's exit status.
int replayMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               StopSignals* stop = nullptr);

}  // namespace orbiline
