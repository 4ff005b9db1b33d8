#pragma once

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbiline {

// A file that could not be written.  what() is one line that names the file
// once: "cannot write 'PATH': REASON".
class OutputFileError : public std::runtime_error {
 public:
  OutputFileError(const std::string& path, const std::string& reason);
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
// A symbolic link to a file is written through: the file it names is the
// one replaced, in its own folder, and the link stays.  A file that is
// replaced keeps its permissions.
//
// A target that exists and is not a regular file (a terminal, /dev/stdout, a
// named pipe, /dev/full) cannot be replaced by a rename; it is written in
// place, with the same checks.
//
// Use: construct, write() the bytes, commit().  write() does not throw, so it
// may be called from a C library's output callback; the first failure is
// kept and commit() reports it.
class OutputFile {
 public:
  // Opens the temporary file (or the device).  Throws OutputFileError.
  explicit OutputFile(std::string path);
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

  std::string path_;       // as given, for the messages
  std::string place_;      // where the bytes go: path_, or the file a link names
  std::string temporary_;  // empty when the target is written in place
  std::FILE* stream_ = nullptr;
  std::string failure_;  // the first failure's reason, empty while all is well
};

// Writes the bytes to `path` whole or not at all; throws OutputFileError.
void writeWholeFile(const std::string& path, std::string_view bytes);

// For checking outputs before a long run starts: throws OutputFileError unless
// a file could be written at `path` now, that is, its folder exists and takes
// a new file (tried by making and removing one), and `path` is not a folder.
void checkOutputFile(const std::string& path);

// The same for a folder that will be made, if needed, to hold outputs: it is a
// folder that takes new files, or the nearest folder above it that exists
// takes new folders.
void checkOutputFolder(const std::string& path);

}  // namespace orbiline
