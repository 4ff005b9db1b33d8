#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbiline {

class StopSignals;

// A file that could not be written.  what() is one line that names the file
// once: "cannot write 'PATH': REASON".
class OutputFileError : public std::runtime_error {
 public:
  OutputFileError(const std::string& path, const std::string& reason, bool readOnly = false);
  // The target is a read-only file that was not to be replaced, so a tool can
  // say how to ask for it.
  bool readOnly() const { return readOnly_; }
  // Why, without the file's name.
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
  bool readOnly_;
};

// What becomes of a target that exists and is read-only: a file its mode
// keeps the user from writing, or one with no write permission for anyone.
enum class ReadOnly {
  Refuse,   // an error, as a read-only file is usually kept on purpose
  Replace,  // replaced all the same (a tool's --force), keeping its mode
};

// A file written whole or not at all.
//
// The bytes go to a new temporary file in the target's own folder (so the
// final rename stays on one file system and is atomic); commit() checks the
// flush and the close and only then renames the file into place.  Until then
// an existing file of that name is untouched, and if commit() is never reached
// (a failure, an exception unwinding past the writer) the destructor removes
// the temporary file: a failed write leaves nothing behind.
//
// An existing file is replaced so that it looks as the shell's `>` would
// leave it, only whole:
// - A symbolic link is written through, also one that names no file yet:
//   the file it names gets the bytes, in its own folder, and the link stays.
// - The new file keeps the old one's mode, and its owner and group where the
//   user may give them (root may; anyone may give a group they are in).
// - A read-only file is refused unless ReadOnly::Replace says otherwise.
// - Where a rename cannot keep the file as it was (its folder takes no new
//   file but the file is writable, it has further hard links, or its owner
//   cannot be kept), the file is written in place at commit(): the bytes are
//   gathered first, so the file is touched only once they are complete, and
//   if writing them fails the old bytes are put back.
//
// A target that exists and is not a regular file (a terminal, /dev/stdout, a
// named pipe, /dev/full) cannot be replaced by a rename; it is written in
// place at commit(), with the same checks.  Given a StopSignals, the file
// waits for a pipe that nobody reads yet, or that takes no more for now, only
// until a stop signal comes (then Stopped is thrown); without, it waits as
// long as it takes.
//
// Use: construct, write() the bytes, commit().  write() does not throw, so it
// may be called from a C library's output callback; the first failure is
// kept and commit() reports it.
class OutputFile {
 public:
  // Opens the temporary file (or the device).  Throws OutputFileError.
  explicit OutputFile(std::string path, ReadOnly readOnly = ReadOnly::Refuse,
                      StopSignals* stop = nullptr);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends bytes; false once anything has failed.
  bool write(const void* data, std::size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  // Marks the file failed with the encoder's own reason (kept if it is the
  // first failure), so commit() reports it instead of writing a broken file.
  void fail(std::string reason);
  // Flushes, closes and renames into place, checking every step.  Throws
  // OutputFileError naming the first failure; the temporary file is gone then.
  void commit();

  const std::string& path() const { return path_; }

 private:
  void recordErrno();
  void discard();
  void writeInPlace();
  void writeToDevice();

  std::string path_;       // as given, for the messages
  std::string place_;      // where the bytes go: path_, or the file a link names
  std::string temporary_;  // empty when the target is written in place
  std::FILE* stream_ = nullptr;
  StopSignals* stop_;
  int device_ = -1;  // a device or pipe, written at commit()
  // Written in place at commit(): the bytes gathered in memory until then.
  bool inPlace_ = false;
  char* gathered_ = nullptr;
  std::size_t gatheredSize_ = 0;
  std::string failure_;  // the first failure's reason, empty while all is well
};

// Where the bytes for `path` go: the file a symbolic link names (followed to
// the end of its chain when no file is there yet), or `path` itself.  Throws
// OutputFileError for a loop of links.
std::string outputPlace(const std::string& path);

// Writes the bytes to `path` whole or not at all; throws OutputFileError.
void writeWholeFile(const std::string& path, std::string_view bytes,
                    ReadOnly readOnly = ReadOnly::Refuse, StopSignals* stop = nullptr);

// For checking outputs before a long run starts: throws OutputFileError unless
// a file could be written at `path` now by the rules above: `path` is not a
// folder, and either its folder exists and takes a new file (tried by making
// and removing one) or the file is there and may be written in place.
void checkOutputFile(const std::string& path, ReadOnly readOnly = ReadOnly::Refuse);

// The same for a folder that will be made, if needed, to hold outputs: it is a
// folder that takes new files, or the nearest folder above it that exists
// takes new folders.
void checkOutputFolder(const std::string& path);

}  // namespace orbiline
