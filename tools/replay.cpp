#include "replay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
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
    {"frames", Kind::Path, "DIR",
     "every shown frame as DIR/frame-000001.png, ...; DIR is new,\n"
     "empty or holds only frames, which a run that ends well replaces",
     [](O& o, V v) { o.framesDir = std::string(v); }},
    {"state", Kind::Path, "FILE",
     "JSON: time, frames, end, shape, grid, corners, text, palette,\n"
     "tones, random draws, terminal",
     [](O& o, V v) { o.statePath = std::string(v); }},
    {"force", Kind::Flag, "", "replace an output that is a read-only file",
     [](O& o, V) { o.force = true; }},
    {"help", Kind::Flag, "", "this text", [](O& o, V) { o.help = true; }, 'h'},
};

constexpr cli::HelpPage kHelp = {
    "orbiline-replay [options]",
    "Runs Orbiline on a headless host from a key script and writes what it showed.",
    "Every output is checked before the run and written whole or not at all; a run\n"
    "that fails leaves none of the files it made and the frames folder as it was.\n"
    "An output may not be named twice, nor be the key script. A replaced file keeps\n"
    "its mode and owner; a read-only one is refused without --force. SIGINT,\n"
    "SIGTERM and SIGHUP end a run as a failure.\n"
    "Exit status: the program's (0, or 1 without a colour screen); 2 for a bad\n"
    "argument or script, an output that cannot be written, or too little memory;\n"
    "128 + N when signal N stopped the run.\n",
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

namespace fs = std::filesystem;

ReadOnly readOnlyRule(const ReplayOptions& options) {
  return options.force ? ReadOnly::Replace : ReadOnly::Refuse;
}

// An OutputFileError as the tool reports it: a read-only file says how to
// replace it all the same.
ReplayError outputError(const OutputFileError& e) {
  return ReplayError(std::string(e.what()) + (e.readOnly() ? " (--force replaces it)" : ""));
}

// Whether a name is one the frames are written under.
bool isFrameName(const std::string& name) {
  constexpr std::string_view kStem = "frame-";
  constexpr std::string_view kExtension = ".png";
  if (name.size() < kStem.size() + 6 + kExtension.size() || !name.starts_with(kStem) ||
      !name.ends_with(kExtension)) {
    return false;
  }
  const std::string_view digits =
      std::string_view(name).substr(kStem.size(), name.size() - kStem.size() - kExtension.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The frames folder named, a link to a folder resolved, since the folder
// itself is what a run replaces.
fs::path framesPlace(const std::string& dir) {
  std::error_code ec;
  fs::path named = fs::absolute(dir, ec).lexically_normal();
  // "frames/" names the folder "frames", whose place is beside it.
  if (named.filename().empty() && named.has_relative_path()) named = named.parent_path();
  const fs::path place = fs::weakly_canonical(named, ec);
  return ec ? named : place;
}

// The frames folder can be written as FramesFolder does: it is not there or
// is a folder of frames alone (a folder with anything else in it would lose
// that at the swap), and the folder above it takes a new folder.
void checkFramesFolder(const std::string& dir) {
  const fs::path place = framesPlace(dir);
  std::error_code ec;
  const fs::file_status status = fs::status(place, ec);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) throw OutputFileError(dir, std::strerror(ENOTDIR));
    for (const auto& entry : fs::directory_iterator(place, ec)) {
      const std::string name = entry.path().filename().string();
      if (!isFrameName(name) || !entry.is_regular_file(ec)) {
        throw ReplayError(std::string("the frames folder '")
                              .append(dir)
                              .append("' holds '")
                              .append(name)
                              .append("', which is not a frame: --frames takes a new folder, an "
                                      "empty one or one of frames"));
      }
    }
    if (ec) throw OutputFileError(dir, ec.message());
  }
  try {
    checkOutputFolder(place.parent_path().string());
  } catch (const OutputFileError& e) {
    throw OutputFileError(dir, e.reason());
  }
}

// One file however its name is spelt: the same device and inode once it
// exists, else the same absolute path with every link resolved.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  fs::path path;
};

FileIdentity identityOf(const std::string& name) {
  FileIdentity id;
  std::string place = name;
  try {
    place = outputPlace(name);
  } catch (const OutputFileError&) {
    // A loop of links: its own name is as good as any, and writing it fails.
  }
  std::error_code ec;
  id.path = fs::weakly_canonical(fs::absolute(place, ec), ec);
  struct stat st {};
  if (::stat(place.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.path == b.path;
}

bool insideFolder(const FileIdentity& file, const fs::path& folder) {
  const fs::path relative = file.path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// No file is written twice, none is the key script, and none is in the
// frames folder (which the end of the run replaces): any of them would lose
// bytes that the run itself wrote or read.
void checkDistinct(const ReplayOptions& options) {
  struct Named {
    std::string_view option;
    const std::string& path;
  };
  std::vector<std::pair<std::string_view, std::string>> files;
  for (const Named named : {Named{"--keys-file", options.keysFile}, Named{"--png", options.pngPath},
                            Named{"--state", options.statePath}}) {
    if (!named.path.empty()) files.emplace_back(named.option, named.path);
  }
  std::vector<FileIdentity> ids;
  ids.reserve(files.size());
  for (const auto& file : files) ids.push_back(identityOf(file.second));
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (sameFile(ids[i], ids[j])) {
        throw ReplayError(std::string(files[j].first) + " and " + std::string(files[i].first) +
                          " name the same file '" + files[i].second + "'");
      }
    }
  }
  if (options.framesDir.empty()) return;
  const fs::path frames = framesPlace(options.framesDir);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (ids[i].path == frames) {
      throw ReplayError(std::string(files[i].first) + " and --frames name the same path '" +
                        files[i].second + "'");
    }
    if (insideFolder(ids[i], frames)) {
      throw ReplayError(std::string(files[i].first) + " '" + files[i].second +
                        "' is inside the frames folder '" + options.framesDir + "'");
    }
  }
}

// Every output is checked before the run, so a bad path is reported at once
// and not after minutes of frames.
void checkOutputs(const ReplayOptions& options) {
  try {
    if (!options.pngPath.empty()) checkOutputFile(options.pngPath, readOnlyRule(options));
    if (!options.statePath.empty()) checkOutputFile(options.statePath, readOnlyRule(options));
    if (!options.framesDir.empty()) checkFramesFolder(options.framesDir);
  } catch (const OutputFileError& e) {
    throw outputError(e);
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
  // What is new is the file the bytes went to, which for a link to no file
  // yet is the file it names.
  template <typename Write>
  void write(const std::filesystem::path& path, Write&& write) {
    std::filesystem::path place = path;
    try {
      place = outputPlace(path.string());
    } catch (const OutputFileError&) {
      // write() reports the loop.
    }
    std::error_code ec;
    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(place, ec));
    write();
    if (!existed) files_.push_back(place);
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

// The frames of a run go into a new folder beside the one named, which takes
// the named folder's place only when the run has ended well (swapIn); until
// then, and for good if the run fails, the folder named stays as it was.  So
// the frames of two runs never mix, and a failed run leaves the frames of the
// last good one.
class FramesFolder {
 public:
  // Makes the new folder, and through `outputs` any missing folder above,
  // so that a failed run removes those too.
  FramesFolder(const std::string& dir, NewOutputs& outputs) : place_(framesPlace(dir)) {
    outputs.makeFolder(place_.parent_path());
    const std::string stem = std::string(".")
                                 .append(place_.filename().string(), 0, 200)
                                 .append(".")
                                 .append(std::to_string(::getpid()))
                                 .append("-");
    for (int attempt = 0; attempt < 1000 && folder_.empty(); ++attempt) {
      const fs::path candidate = place_.parent_path() / (stem + std::to_string(attempt) + ".tmp");
      if (::mkdir(candidate.c_str(), 0777) == 0) {
        folder_ = candidate;
      } else if (errno != EEXIST) {
        throw ReplayError("cannot write '" + dir + "': " + reasonOf(errno));
      }
    }
    if (folder_.empty()) throw ReplayError("cannot write '" + dir + "': " + reasonOf(EEXIST));
    // The folder that replaces an old one is as the old one was.
    struct stat old {};
    if (::stat(place_.c_str(), &old) == 0) {
      ::chmod(folder_.c_str(), old.st_mode & 07777);
      [[maybe_unused]] const int owned = ::chown(folder_.c_str(), old.st_uid, old.st_gid);
    }
  }
  FramesFolder(const FramesFolder&) = delete;
  FramesFolder& operator=(const FramesFolder&) = delete;
  ~FramesFolder() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

  // Where the frames are written during the run.
  const fs::path& folder() const { return folder_; }

  // The new frames take the old folder's place in one step where the file
  // system can exchange two names, else in two; the old frames go after.
  void swapIn(const std::string& dir) {
    if (std::rename(folder_.c_str(), place_.c_str()) == 0) {
      folder_.clear();
      return;
    }
    if (errno != ENOTEMPTY && errno != EEXIST) {
      throw ReplayError("cannot write '" + dir + "': " + reasonOf(errno));
    }
    if (::renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, place_.c_str(), RENAME_EXCHANGE) != 0) {
      const fs::path aside = fs::path(folder_).concat(".old");
      if (std::rename(place_.c_str(), aside.c_str()) != 0 ||
          std::rename(folder_.c_str(), place_.c_str()) != 0) {
        throw ReplayError("cannot write '" + dir + "': " + reasonOf(errno));
      }
      folder_ = aside;
    }
    // Only frames go with the old folder: whatever else came into it during
    // the run stays, in the old folder under its hidden name.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
      if (isFrameName(entry.path().filename().string())) fs::remove(entry.path(), ec);
    }
    fs::remove(folder_, ec);
    folder_.clear();
  }

 private:
  fs::path place_;   // the folder named, links resolved
  fs::path folder_;  // the new one beside it, while the run goes on
};

// Writes every shown frame into the folder a FramesFolder gives, numbered
// from 1, and names each in its messages as it will be named once the folder
// takes its place.  A frame that cannot be written cannot end the run from
// inside the program: the first failure stops the writing and is reported
// once the run is over.
class FrameWriter final : public RunWatch {
 public:
  FrameWriter(const FramesFolder& folder, std::string named, NewOutputs& outputs)
      : folder_(folder), named_(std::move(named)), outputs_(outputs) {}

  void frameShown(const Picture& picture, std::int64_t) override {
    ++number_;
    if (error_) return;
    const fs::path frame = folder_.folder() / frameFileName(number_);
    try {
      outputs_.write(frame, [&] { writePng(frame.string(), renderPicture(picture)); });
    } catch (const OutputFileError& e) {
      const fs::path shown = fs::path(named_) / frameFileName(number_);
      error_ = OutputFileError(shown.string(), e.reason()).what();
    }
  }

  const std::optional<std::string>& error() const { return error_; }

 private:
  const FramesFolder& folder_;
  std::string named_;  // the folder as the command line names it
  NewOutputs& outputs_;
  std::uint64_t number_ = 0;
  std::optional<std::string> error_;
};

// Looks for a stop signal every half second of virtual time and ends the run
// when one came, as a closed window would (the run is then a failure).  A
// fraction of a millisecond of the tool's time passes between looks; a look
// at every frame would cost a run that writes nothing a third of its time.
class StopLook final : public RunWatch {
 public:
  StopLook(StopSignals& stop, HeadlessHost& host) : stop_(stop), host_(host) {}

  void frameShown(const Picture&, std::int64_t) override {
    constexpr std::uint64_t kFramesBetweenLooks = 30;
    if (++frames_ % kFramesBetweenLooks == 0 && stop_.pending()) host_.endRun();
  }

 private:
  StopSignals& stop_;
  HeadlessHost& host_;
  std::uint64_t frames_ = 0;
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

namespace {

// Waits until a pipe has something to read or its writer has gone, saying
// after a second that it waits; a stop signal ends the wait.  The pipe is
// opened without waiting, so until a writer opens it nothing is readable.
void awaitPipe(int fd, const std::string& name, const RunContext& context, bool* told) {
  constexpr int kTellAfterMs = 1000;
  pollfd watched[2] = {{fd, POLLIN, 0},
                       {context.stop ? context.stop->descriptor() : -1, POLLIN, 0}};
  while (true) {
    const int ready = ::poll(watched, 2, *told ? -1 : kTellAfterMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw ReplayError("cannot read key script '" + name + "': " + reasonOf(errno));
    if (context.stop) context.stop->check();
    if (ready > 0) return;
    if (context.err)
      *context.err << "orbiline-replay: waiting for keys from the pipe '" << name << "'\n"
                   << std::flush;
    *told = true;
  }
}

}  // namespace

std::string loadKeyScript(const ReplayOptions& options, const RunContext& context) {
  if (options.keysFile.empty()) return options.keys;
  const std::string& name = options.keysFile;
  const auto refuse = [&](const std::string& reason) {
    throw ReplayError("cannot read key script '" + name + "': " + reason);
  };
  Descriptor file{::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) refuse(reasonOf(errno));
  // A script is text that ends: a file or what a pipe brings.  A folder would
  // read as nothing, a device such as /dev/zero as no end.
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) refuse(reasonOf(errno));
  if (S_ISDIR(st.st_mode)) refuse(reasonOf(EISDIR));
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) refuse("not a regular file or a pipe");
  // One byte past the limit tells that a script is too long; the parser
  // then refuses it.
  const bool pipe = S_ISFIFO(st.st_mode);
  bool told = false;
  std::string text;
  char buffer[1 << 16];
  while (text.size() <= kMaxKeyScriptBytes) {
    if (pipe) awaitPipe(file.fd, name, context, &told);
    const std::size_t want = std::min(sizeof buffer, kMaxKeyScriptBytes + 1 - text.size());
    const ssize_t got = ::read(file.fd, buffer, want);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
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
                const std::string& path, ReadOnly readOnly, StopSignals* stop) {
  std::string text;
  dumpValue(stateJson(program, host, game), 0, text);
  try {
    writeWholeFile(path, text + "\n", readOnly, stop);
  } catch (const OutputFileError& e) {
    throw outputError(e);
  }
}

void writePicture(const Picture& picture, const std::string& path, ReadOnly readOnly,
                  StopSignals* stop) {
  try {
    writePng(path, renderPicture(picture), readOnly, stop);
  } catch (const OutputFileError& e) {
    throw outputError(e);
  }
}

int runReplay(const ReplayOptions& given, const RunContext& context) {
  ReplayOptions options = given;
  std::vector<ScriptStep> script;
  // Before the script is read: a script read from a pipe cannot be read again.
  checkDistinct(options);
  try {
    const std::string text = loadKeyScript(options, context);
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
  std::optional<FramesFolder> frames;
  if (!options.framesDir.empty()) frames.emplace(options.framesDir, outputs);

  HeadlessHost host(hostOptions(options), std::move(script));
  Program program(host);
  std::optional<FrameWriter> writer;
  if (frames) host.watch(writer.emplace(*frames, options.framesDir, outputs));
  PlayClock clock(program, [](const std::optional<GameFigures>&) {});
  host.watch(clock);
  std::optional<StopLook> stopLook;
  if (context.stop) host.watch(stopLook.emplace(*context.stop, host));

  const int status = program.run();

  if (context.stop) context.stop->check();
  if (writer && writer->error()) throw ReplayError(*writer->error());
  if (!options.pngPath.empty()) {
    outputs.write(options.pngPath, [&] {
      writePicture(program.pc().picture, options.pngPath, readOnlyRule(options), context.stop);
    });
  }
  if (!options.statePath.empty()) {
    outputs.write(options.statePath, [&] {
      writeState(program, host, clock.game(), options.statePath, readOnlyRule(options),
                 context.stop);
    });
  }
  if (context.stop) context.stop->check();
  if (frames) frames->swapIn(options.framesDir);
  outputs.keep();
  return status;
}

int replayMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               StopSignals* stop) {
  try {
    const ReplayOptions options = parseReplayArgs(args);
    if (options.help) {
      out << replayUsage();
      return 0;
    }
    return runReplay(options, RunContext{stop, &err});
  } catch (const Stopped& e) {
    err << "orbiline-replay: " << e.what() << '\n';
    return e.exitStatus();
  } catch (const ReplayError& e) {
    err << "orbiline-replay: " << e.what() << '\n';
    return kReplayUsageStatus;
  } catch (const std::bad_alloc&) {
    err << "orbiline-replay: out of memory\n";
    return kReplayUsageStatus;
  }
}

}  // namespace orbiline
