#include "io/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "io/stop_signals.h"

namespace orbiline {

namespace {

namespace fs = std::filesystem;

std::string reasonOf(int error) {
  return std::generic_category().message(error != 0 ? error : EIO);
}

constexpr const char* kReadOnly = "read-only file";

// The folder a file of this path lives in; "." for a bare name.
fs::path folderOf(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

// Makes a new, empty temporary file in `folder`, named after `base` and this
// process, hidden by a leading dot.  The name is taken only if nothing has it
// (O_EXCL), so a file or link of that name is never followed or clobbered.
// Returns the descriptor, or -1 with errno set.
int openTemporary(const fs::path& folder, const std::string& base, std::string* name) {
  // Room for the prefix and suffix within a file name's 255 bytes.  Built by
  // appending: GCC 12 warns falsely (-Wrestrict) at "." + std::string in
  // optimised builds.
  const std::string stem = std::string(".")
                               .append(base, 0, 200)
                               .append(".")
                               .append(std::to_string(::getpid()))
                               .append("-");
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = (folder / (stem + std::to_string(attempt) + ".tmp")).string();
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *name = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// Whether a new file can be made in `folder`, tried by making one and
// removing it again: only that answers for permissions, read-only mounts,
// immutable folders and root's privileges alike.  "" if it can, else why not.
std::string probeFolder(const fs::path& folder) {
  std::string name;
  const int fd = openTemporary(folder, "probe", &name);
  if (fd < 0) return reasonOf(errno);
  ::close(fd);
  ::unlink(name.c_str());
  return {};
}

// What is at a path: nothing (with the reason stat gave), a folder, a
// regular file or something else, and the file's own details.
struct PathKind {
  bool exists = false;
  bool folder = false;
  bool regular = false;
  int error = 0;  // why stat failed, if it did
  struct stat st {};
};

PathKind kindOf(const std::string& path) {
  PathKind kind;
  if (::stat(path.c_str(), &kind.st) != 0) {
    kind.error = errno;
    return kind;
  }
  kind.exists = true;
  kind.folder = S_ISDIR(kind.st.st_mode);
  kind.regular = S_ISREG(kind.st.st_mode);
  return kind;
}

// A file the user may not write, or that nobody may (which root could still
// write, but which someone made read-only on purpose).
bool isReadOnly(const std::string& place, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::access(place.c_str(), W_OK) != 0;
}

}  // namespace

// A link to a file is the file, whose own folder takes the temporary file; a
// link to a device or pipe (/dev/stdout, whose link names no path) is opened
// through the link; a link to no file yet is followed to the end of its chain,
// where the file is made, as the shell's `>` would make it.
std::string outputPlace(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return path;
    const fs::path target = fs::canonical(path, error);
    return error ? path : target.string();
  }
  if (errno == ELOOP) throw OutputFileError(path, reasonOf(ELOOP));
  std::string place = path;
  // As many links as the system itself follows in one path.
  for (int links = 0; links <= 40; ++links) {
    const fs::path link(place);
    if (!fs::is_symlink(fs::symlink_status(link, error))) return place;
    const fs::path target = fs::read_symlink(link, error);
    if (error) return place;
    place = target.is_absolute() ? target.string() : (folderOf(place) / target).string();
  }
  throw OutputFileError(path, reasonOf(ELOOP));
}

namespace {

// All of `size` bytes from `data` at `offset`; false with errno set.
bool writeAllAt(int fd, const char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t done = ::pwrite(fd, data, size, offset);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return false;
    data += done;
    size -= static_cast<std::size_t>(done);
    offset += done;
  }
  return true;
}

// The whole file behind `fd`, to put back should writing over it fail;
// nothing when it cannot be read.
std::optional<std::vector<char>> readAll(int fd) {
  std::vector<char> bytes;
  char buffer[1 << 16];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + got);
    offset += got;
  }
}

// Opens a device or pipe to write to.  Without a StopSignals this waits, as
// opening a pipe does, until something reads the pipe; with one it waits the
// same way but only until a stop signal comes.
int openDevice(const std::string& place, StopSignals* stop) {
  if (!stop) return ::open(place.c_str(), O_WRONLY | O_CLOEXEC);
  constexpr int kLookAgainMs = 50;
  while (true) {
    const int fd = ::open(place.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0 || errno != ENXIO) return fd;  // ENXIO: a pipe no one reads yet
    pollfd signals{stop->descriptor(), POLLIN, 0};
    ::poll(&signals, 1, kLookAgainMs);
    stop->check();
  }
}

// All of `size` bytes to a device or pipe, waiting while it takes no more; a
// stop signal ends the wait (throws Stopped).  False with errno set.
bool writeAllTo(int fd, const char* data, std::size_t size, StopSignals* stop) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 && errno == EAGAIN) {
      pollfd watched[2] = {{fd, POLLOUT, 0}, {stop ? stop->descriptor() : -1, POLLIN, 0}};
      ::poll(watched, 2, -1);
      if (stop) stop->check();
      continue;
    }
    if (done < 0) return false;
    data += done;
    size -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

OutputFileError::OutputFileError(const std::string& path, const std::string& reason, bool readOnly)
    : std::runtime_error("cannot write '" + path + "': " + reason),
      reason_(reason),
      readOnly_(readOnly) {}

OutputFile::OutputFile(std::string path, ReadOnly readOnly, StopSignals* stop)
    : path_(std::move(path)), place_(outputPlace(path_)), stop_(stop) {
  const PathKind kind = kindOf(place_);
  if (kind.folder) throw OutputFileError(path_, reasonOf(EISDIR));
  if (kind.exists && !kind.regular) {
    device_ = openDevice(place_, stop_);
    if (device_ < 0) throw OutputFileError(path_, reasonOf(errno));
    stream_ = ::open_memstream(&gathered_, &gatheredSize_);
    if (!stream_) {
      const int error = errno;
      discard();
      throw OutputFileError(path_, reasonOf(error));
    }
    return;
  }
  const bool forced = readOnly == ReadOnly::Replace;
  if (kind.exists && isReadOnly(place_, kind.st) && !forced) {
    throw OutputFileError(path_, kReadOnly, true);
  }
  const int fd = openTemporary(folderOf(place_), fs::path(place_).filename().string(), &temporary_);
  if (fd < 0 && !kind.exists) throw OutputFileError(path_, reasonOf(errno));
  if (fd >= 0 && kind.exists) {
    // The new file as the old one was: its mode, and its owner and group
    // where they can be given.  Where they cannot, or where a rename would
    // part the file from its other names, it is written in place instead,
    // unless it is a read-only file that is to be replaced all the same.
    ::fchmod(fd, kind.st.st_mode & 07777);
    struct stat made {};
    const bool owned =
        ::fstat(fd, &made) == 0 && made.st_uid == kind.st.st_uid && made.st_gid == kind.st.st_gid;
    const bool kept = owned || ::fchown(fd, kind.st.st_uid, kind.st.st_gid) == 0;
    inPlace_ = !forced && (!kept || kind.st.st_nlink > 1);
  } else if (fd < 0) {
    // The folder takes no new file: a file that may be written is written in
    // place, as `>` would.
    const int error = errno;
    if (::access(place_.c_str(), W_OK) != 0) throw OutputFileError(path_, reasonOf(error));
    inPlace_ = true;
  }
  if (inPlace_) {
    if (fd >= 0) ::close(fd);
    discard();
    stream_ = ::open_memstream(&gathered_, &gatheredSize_);
    if (!stream_) throw OutputFileError(path_, reasonOf(errno));
    return;
  }
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    const int error = errno;
    ::close(fd);
    discard();
    throw OutputFileError(path_, reasonOf(error));
  }
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::recordErrno() {
  if (failure_.empty()) failure_ = reasonOf(errno);
}

bool OutputFile::write(const void* data, std::size_t size) {
  if (!failure_.empty() || !stream_) return false;
  if (size != 0 && std::fwrite(data, 1, size, stream_) != size) {
    recordErrno();
    return false;
  }
  return true;
}

void OutputFile::fail(std::string reason) {
  if (failure_.empty()) failure_ = reason.empty() ? reasonOf(EIO) : std::move(reason);
}

void OutputFile::commit() {
  if (!stream_) throw OutputFileError(path_, reasonOf(EBADF));  // committed already
  errno = 0;
  if (failure_.empty() && std::fflush(stream_) != 0) recordErrno();
  if (failure_.empty() && std::ferror(stream_)) recordErrno();
  // The close is where a network or full file system may report at last.
  const int closed = std::fclose(stream_);
  stream_ = nullptr;
  if (closed != 0) recordErrno();
  if (failure_.empty() && inPlace_) writeInPlace();
  if (failure_.empty() && device_ >= 0) writeToDevice();
  if (failure_.empty() && !temporary_.empty() &&
      std::rename(temporary_.c_str(), place_.c_str()) != 0) {
    recordErrno();
  }
  if (!failure_.empty()) {
    discard();
    throw OutputFileError(path_, failure_);
  }
  temporary_.clear();
  discard();
}

// The gathered bytes over the file's own, then the file cut to their length.
// Old bytes are only overwritten, never freed first, so should the new ones
// not fit (a full disk, a size limit) the old ones fit back where they were.
void OutputFile::writeInPlace() {
  const int fd = ::open(place_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    recordErrno();
    return;
  }
  const std::optional<std::vector<char>> old = readAll(fd);
  if (!writeAllAt(fd, gathered_, gatheredSize_, 0) ||
      ::ftruncate(fd, static_cast<off_t>(gatheredSize_)) != 0 || ::fsync(fd) != 0) {
    recordErrno();
    if (old && writeAllAt(fd, old->data(), old->size(), 0)) {
      [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(old->size()));
    }
  }
  if (::close(fd) != 0) recordErrno();
}

void OutputFile::writeToDevice() {
  if (!writeAllTo(device_, gathered_, gatheredSize_, stop_)) recordErrno();
  const int closed = ::close(device_);
  device_ = -1;
  if (closed != 0) recordErrno();
}

void OutputFile::discard() {
  if (device_ >= 0) {
    ::close(device_);
    device_ = -1;
  }
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  std::free(gathered_);
  gathered_ = nullptr;
  gatheredSize_ = 0;
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

void writeWholeFile(const std::string& path, std::string_view bytes, ReadOnly readOnly,
                    StopSignals* stop) {
  OutputFile file(path, readOnly, stop);
  file.write(bytes);
  file.commit();
}

void checkOutputFile(const std::string& path, ReadOnly readOnly) {
  const std::string place = outputPlace(path);
  const PathKind kind = kindOf(place);
  if (kind.folder) throw OutputFileError(path, reasonOf(EISDIR));
  if (kind.exists && !kind.regular) {
    // A device or pipe is written in place; opening it here could block or
    // have effects of its own, so only the permission is asked.
    if (::access(place.c_str(), W_OK) != 0) throw OutputFileError(path, reasonOf(errno));
    return;
  }
  if (kind.exists && isReadOnly(place, kind.st) && readOnly == ReadOnly::Refuse) {
    throw OutputFileError(path, kReadOnly, true);
  }
  const fs::path folder = folderOf(place);
  const PathKind folderKind = kindOf(folder.string());
  if (!folderKind.exists) throw OutputFileError(path, reasonOf(folderKind.error));
  if (!folderKind.folder) throw OutputFileError(path, reasonOf(ENOTDIR));
  const std::string why = probeFolder(folder);
  // A file that may be written is written in place where no new one can be made.
  if (!why.empty() && !(kind.exists && ::access(place.c_str(), W_OK) == 0)) {
    throw OutputFileError(path, why);
  }
}

void checkOutputFolder(const std::string& path) {
  // The folder itself if it is there, else the nearest one above it, where
  // the missing ones will be made.
  fs::path existing = path;
  PathKind kind = kindOf(existing.string());
  while (!kind.exists && kind.error == ENOENT) {
    fs::path up = existing.parent_path();
    if (up.empty()) up = ".";
    if (up == existing) break;  // the root, or a working folder that is gone
    existing = up;
    kind = kindOf(existing.string());
  }
  if (!kind.exists) throw OutputFileError(path, reasonOf(kind.error));
  if (!kind.folder) throw OutputFileError(path, reasonOf(ENOTDIR));
  if (const std::string why = probeFolder(existing); !why.empty()) throw OutputFileError(path, why);
}

}  // namespace orbiline
