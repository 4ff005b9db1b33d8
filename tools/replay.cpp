#include "replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>

#include "io/command_line.h"
#include "io/key_script.h"
#include "io/output_file.h"
#include "io/png_file.h"

namespace orbiline {

namespace {

using Json = nlohmann::ordered_json;

using cli::Kind;
using O = ReplayOptions;
using V = std::string_view;

constexpr std::string_view kSecondsWanted = "a number of seconds, 0 or more";
double seconds(V v) {
  return cli::number(v, 0, std::numeric_limits<double>::max(), kSecondsWanted);
}

constexpr cli::Option<O> kOptions[] = {
    {"second", Kind::Value, "S",
     "seconds of the clock at start, 0-59 (default 0, or the second\n"
     "a script recorded by orbiline --record names)",
     [](O& o, V v) {
       o.second = cli::wholeNumber(v, 0, 59);
       o.secondGiven = true;
     }},
    {"keys", Kind::Value, "SCRIPT",
     "keys as typed; names in braces: {Enter} {Esc} {Backspace} {Tab}\n"
     "{Del} {Ins} {Home} {End} {PgUp} {PgDn} {Up} {Down} {Left}\n"
     "{Right} {F1}..{F10} {Ctrl-A}..{Ctrl-Z} {Ctrl-Break},\n"
     "{pause:SECONDS}, {close} (the window is closed), {{ for a\n"
     "brace, {# a comment}",
     [](O& o, V v) {
       o.keys = std::string(v);
       o.keysGiven = true;
     }},
    {"keys-file", Kind::Path, "F",
     "read the key script from F, a file or a pipe (line breaks are\n"
     "ignored); a script holds at most 16 MB of text",
     [](O& o, V v) { o.keysFile = std::string(v); }},
    {"idle", Kind::Value, "N",
     "once the script is used up, end at the first look at an empty\n"
     "keyboard N virtual seconds after its last key (default 1)",
     [](O& o, V v) { o.idleSeconds = seconds(v); }},
    {"limit", Kind::Value, "N", "end the run at N virtual seconds (default 900)",
     [](O& o, V v) { o.limitSeconds = seconds(v); }},
    {"no-screen", Kind::Flag, "", "the host has no colour graphics screen",
     [](O& o, V) { o.noScreen = true; }},
    {"png", Kind::Path, "FILE", "the picture when the run ends, 320x200",
     [](O& o, V v) { o.pngPath = std::string(v); }},
    {"frames", Kind::Path, "DIR", "every shown frame as DIR/frame-000001.png, ...",
     [](O& o, V v) { o.framesDir = std::string(v); }},
    {"state", Kind::Path, "FILE",
     "JSON: time, frames, end, shape, grid, corners, text, palette,\n"
     "tones, random draws, terminal",
     [](O& o, V v) { o.statePath = std::string(v); }},
    {"help", Kind::Flag, "", "this text", [](O& o, V) { o.help = true; }, 'h'},
};

constexpr cli::HelpPage kHelp = {
    "orbiline-replay [options]",
    "Runs Orbiline on a headless host from a key script and writes what it showed.",
    "Every output is checked before the run and written whole or not at all; a run\n"
    "that fails leaves none of the files it made.\n"
    "Exit status: the program's (0, or 1 without a colour screen); 2 for a bad\n"
    "argument or script, an output that cannot be written, or too little memory.\n",
};

Json shapeJson(const MazeShape& shape) {
  return Json{{"maxVertex", shape.maxVertex},
              {"maxLevel", shape.maxLevel},
              {"goalVertex", shape.goalVertex}};
}

// The shape's counts, kept inside the fixed tables whatever the shape says.
int clampCount(int count, int capacity) { return std::clamp(count, 0, capacity); }

template <typename Table>
Json block(const Table& table, int rows, int columns) {
  Json out = Json::array();
  for (int r = 0; r < rows; ++r) {
    Json row = Json::array();
    for (int c = 0; c < columns; ++c) row.push_back(table[r][c]);
    out.push_back(std::move(row));
  }
  return out;
}

std::string dumpLeaf(const Json& value) {
  // Text cells hold whatever bytes were printed; anything that is not UTF-8
  // is replaced rather than refused, so the dump is always written.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Pretty-printed, but a row of numbers (a row of the grid or of a corner
// table) or a record of numbers (the shape, a tone) stays on one line, so a
// maze reads as a block rather than a thousand lines.
void dumpValue(const Json& value, int indent, std::string& out) {
  const auto allNumbers = [](const Json& j) {
    return std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
  };
  if (!value.is_structured() || value.empty() || allNumbers(value)) {
    out += dumpLeaf(value);
    return;
  }
  const std::string inner(static_cast<std::size_t>(indent + 2), ' ');
  out += value.is_object() ? "{\n" : "[\n";
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    out += inner;
    if (value.is_object()) out += dumpLeaf(Json(it.key())) + ": ";
    dumpValue(*it, indent + 2, out);
  }
  out += "\n" + std::string(static_cast<std::size_t>(indent), ' ');
  out += value.is_object() ? "}" : "]";
}

std::string reasonOf(int error) { return std::generic_category().message(error); }

struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Every output is checked before the run, so a bad path is reported at once
// and not after minutes of frames.
void checkOutputs(const ReplayOptions& options) {
  try {
    if (!options.pngPath.empty()) checkOutputFile(options.pngPath);
    if (!options.statePath.empty()) checkOutputFile(options.statePath);
    if (!options.framesDir.empty()) checkOutputFolder(options.framesDir);
  } catch (const OutputFileError& e) {
    throw ReplayError(e.what());
  }
}

// The files and folders a run makes.  Unless the run ends well they are
// removed again (also when an exception ends it), so a failed run leaves
// nothing behind that was not there before it.
class NewOutputs {
 public:
  NewOutputs() = default;
  NewOutputs(const NewOutputs&) = delete;
  NewOutputs& operator=(const NewOutputs&) = delete;
  ~NewOutputs() {
    if (!kept_) removeAll();
  }

  // Makes the folder and any missing above it.
  void makeFolder(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> missing;
    std::error_code ec;
    for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, ec);
         p = p.parent_path()) {
      missing.push_back(p);
      if (p == p.parent_path()) break;
    }
    std::filesystem::create_directories(folder, ec);
    // Deepest first, the order they can be removed in.
    for (const auto& p : missing) {
      if (std::filesystem::is_directory(p)) folders_.push_back(p);
    }
    if (ec || !std::filesystem::is_directory(folder)) {
      throw ReplayError("cannot make the frames folder '" + folder.string() + "': " + ec.message());
    }
  }

  // Runs `write`, which makes or replaces the file at `path` (or throws).
  template <typename Write>
  void write(const std::filesystem::path& path, Write&& write) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    write();
    if (!existed) files_.push_back(path);
  }

  void keep() { kept_ = true; }

 private:
  void removeAll() noexcept {
    std::error_code ec;
    for (const auto& file : files_) std::filesystem::remove(file, ec);
    // A folder goes only if it is empty: what others put there stays.
    for (const auto& folder : folders_) std::filesystem::remove(folder, ec);
  }

  std::vector<std::filesystem::path> files_;
  std::vector<std::filesystem::path> folders_;
  bool kept_ = false;
};

// Writes every shown frame into the frames folder, numbered from 1.  A frame
// that cannot be written cannot end the run from inside the program: the
// first failure stops the writing and is reported once the run is over.
class FrameWriter final : public RunWatch {
 public:
  FrameWriter(std::filesystem::path folder, NewOutputs& outputs)
      : folder_(std::move(folder)), outputs_(outputs) {}

  void frameShown(const Picture& picture, std::int64_t) override {
    ++number_;
    if (error_) return;
    const std::filesystem::path frame = folder_ / frameFileName(number_);
    try {
      outputs_.write(frame, [&] { writePicture(picture, frame.string()); });
    } catch (const ReplayError& e) {
      error_ = e.what();
    }
  }

  const std::optional<std::string>& error() const { return error_; }

 private:
  std::filesystem::path folder_;
  NewOutputs& outputs_;
  std::uint64_t number_ = 0;
  std::optional<std::string> error_;
};

}  // namespace

std::string replayUsage() { return cli::help(kOptions, kHelp); }

ReplayOptions parseReplayArgs(const std::vector<std::string>& args) {
  try {
    ReplayOptions options = cli::parse(kOptions, args);
    if (options.help) return options;
    if (options.keysGiven && !options.keysFile.empty()) {
      throw ReplayError("--keys and --keys-file cannot both be given");
    }
    return options;
  } catch (const cli::CommandLineError& e) {
    throw ReplayError(e.what());
  }
}

std::string loadKeyScript(const ReplayOptions& options) {
  if (options.keysFile.empty()) return options.keys;
  const std::string& name = options.keysFile;
  const auto refuse = [&](const std::string& reason) {
    throw ReplayError("cannot read key script '" + name + "': " + reason);
  };
  Descriptor file{::open(name.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) refuse(reasonOf(errno));
  // A script is text that ends: a file or what a pipe brings.  A folder would
  // read as nothing, a device such as /dev/zero as no end.
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) refuse(reasonOf(errno));
  if (S_ISDIR(st.st_mode)) refuse(reasonOf(EISDIR));
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) refuse("not a regular file or a pipe");
  // One byte past the limit tells that a script is too long; the parser
  // then refuses it.
  std::string text;
  char buffer[1 << 16];
  while (text.size() <= kMaxKeyScriptBytes) {
    const std::size_t want = std::min(sizeof buffer, kMaxKeyScriptBytes + 1 - text.size());
    const ssize_t got = ::read(file.fd, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) refuse(reasonOf(errno));
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

HeadlessHost::Options hostOptions(const ReplayOptions& options) {
  HeadlessHost::Options host;
  host.second = options.second;
  host.colourScreen = !options.noScreen;
  host.idleSeconds = options.idleSeconds;
  host.limitSeconds = options.limitSeconds;
  return host;
}

std::string frameFileName(std::uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(number));
  return name;
}

Json stateJson(Program& program, const HeadlessHost& host, const std::optional<GameFigures>& game) {
  VirtualPc& pc = program.pc();
  const ProgramState& state = program.state();
  const MazeShape& shape = state.shape;

  const int levels = clampCount(shape.maxLevel + 1, kGridLevels);
  const int vertices = clampCount(shape.maxVertex + 1, kGridVertices);
  const int rings = clampCount(shape.maxLevel + 2, kGridLevels);
  const int columns = clampCount(shape.maxVertex + 2, kGridVertices);

  Json text = Json::array();
  for (int row = 1; row <= kTextRows; ++row) {
    // Whole rows, so a column in the dump is a column on the screen.
    std::string cells = pc.screen.textRow(row);
    cells.resize(kTextColumns, ' ');
    text.push_back(std::move(cells));
  }

  Json colours = Json::array();
  const std::array<std::uint8_t, 12> rgb = toRgb(pc.picture);
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    colours.push_back(Json::array({rgb[i], rgb[i + 1], rgb[i + 2]}));
  }

  Json tones = Json::array();
  for (const HeadlessHost::Tone& tone : host.tones()) {
    tones.push_back(
        Json{{"start", tone.start}, {"frequency", tone.hz}, {"duration", tone.seconds}});
  }

  return Json{
      {"virtualSeconds", pc.clock.seconds()},
      {"framesShown", host.framesShown()},
      {"end", endReasonName(program.endReason())},
      {"shape", shapeJson(shape)},
      {"grid", block(state.grid.masks, levels, vertices)},
      {"cornerX", block(state.corners.cornerX, rings, columns)},
      {"cornerY", block(state.corners.cornerY, rings, columns)},
      {"text", std::move(text)},
      {"background", pc.picture.background},
      {"palette", pc.picture.palette},
      {"colours", std::move(colours)},
      {"tones", std::move(tones)},
      {"randomDraws", pc.random.draws()},
      {"scriptStepsLeft", host.pendingSteps()},
      {"terminal", host.terminal()},
      // The player's clock and count of the last game of choice 1.
      {"game", game ? Json{{"seconds", game->seconds},
                           {"moves", game->moves},
                           {"centreReached", game->finished}}
                    : Json()},
  };
}

void writeState(Program& program, const HeadlessHost& host, const std::optional<GameFigures>& game,
                const std::string& path) {
  std::string text;
  dumpValue(stateJson(program, host, game), 0, text);
  try {
    writeWholeFile(path, text + "\n");
  } catch (const OutputFileError& e) {
    throw ReplayError(e.what());
  }
}

void writePicture(const Picture& picture, const std::string& path) {
  try {
    writePng(path, renderPicture(picture));
  } catch (const OutputFileError& e) {
    throw ReplayError(e.what());
  }
}

int runReplay(const ReplayOptions& given) {
  ReplayOptions options = given;
  std::vector<ScriptStep> script;
  try {
    const std::string text = loadKeyScript(options);
    script = parseKeyScript(text);
    // A recording plays back at the second it was made at.
    if (const std::optional<int> second = recordedSecond(text); second && !options.secondGiven) {
      options.second = *second;
    }
  } catch (const KeyScriptError& e) {
    if (options.keysFile.empty()) throw ReplayError(e.what());
    throw ReplayError(options.keysFile + ": " + e.what());
  }
  checkOutputs(options);

  NewOutputs outputs;
  const std::filesystem::path framesDir(options.framesDir);
  if (!options.framesDir.empty()) outputs.makeFolder(framesDir);

  HeadlessHost host(hostOptions(options), std::move(script));
  Program program(host);
  FrameWriter frames(framesDir, outputs);
  if (!options.framesDir.empty()) host.watch(frames);
  PlayClock clock(program, [](const std::optional<GameFigures>&) {});
  host.watch(clock);

  const int status = program.run();

  if (frames.error()) throw ReplayError(*frames.error());
  if (!options.pngPath.empty()) {
    outputs.write(options.pngPath, [&] { writePicture(program.pc().picture, options.pngPath); });
  }
  if (!options.statePath.empty()) {
    outputs.write(options.statePath,
                  [&] { writeState(program, host, clock.game(), options.statePath); });
  }
  outputs.keep();
  return status;
}

int replayMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const ReplayOptions options = parseReplayArgs(args);
    if (options.help) {
      out << replayUsage();
      return 0;
    }
    return runReplay(options);
  } catch (const ReplayError& e) {
    err << "orbiline-replay: " << e.what() << '\n';
    return kReplayUsageStatus;
  } catch (const std::bad_alloc&) {
    err << "orbiline-replay: out of memory\n";
    return kReplayUsageStatus;
  }
}

}  // namespace orbiline
