#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace orbiline {

namespace {

namespace fs = std::filesystem;

std::string reasonOf(int error) {
  return std::generic_category().message(error != 0 ? error : EIO);
}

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

struct PathKind {
  bool exists = false;
  bool folder = false;
  bool regular = false;
  int error = 0;  // why stat failed, if it did
};

PathKind kindOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return PathKind{false, false, false, errno};
  return PathKind{true, S_ISDIR(st.st_mode), S_ISREG(st.st_mode), 0};
}

// Where the bytes for `path` really go.  A symbolic link to a file is
// written through, as the shell's `>` would, so the link stays a link and the
// file it names gets the new bytes; every other path is itself.
std::string placeOf(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
  if (!fs::is_regular_file(fs::status(path, error))) return path;
  const fs::path target = fs::canonical(path, error);
  return error ? path : target.string();
}

}  // namespace

OutputFileError::OutputFileError(const std::string& path, const std::string& reason)
    : std::runtime_error("cannot write '" + path + "': " + reason) {}

OutputFile::OutputFile(std::string path) : path_(std::move(path)), place_(placeOf(path_)) {
  const PathKind kind = kindOf(place_);
  if (kind.folder) throw OutputFileError(path_, reasonOf(EISDIR));
  if (kind.exists && !kind.regular) {
    stream_ = std::fopen(place_.c_str(), "wb");
    if (!stream_) throw OutputFileError(path_, reasonOf(errno));
    return;
  }
  const int fd = openTemporary(folderOf(place_), fs::path(place_).filename().string(), &temporary_);
  if (fd < 0) throw OutputFileError(path_, reasonOf(errno));
  // A file that is replaced keeps its permissions: a private file stays
  // private.
  struct stat old {};
  if (kind.exists && ::stat(place_.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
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
  if (failure_.empty() && !temporary_.empty() &&
      std::rename(temporary_.c_str(), place_.c_str()) != 0) {
    recordErrno();
  }
  if (!failure_.empty()) {
    discard();
    throw OutputFileError(path_, failure_);
  }
  temporary_.clear();
}

void OutputFile::discard() {
  if (stream_) {
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

void writeWholeFile(const std::string& path, std::string_view bytes) {
  OutputFile file(path);
  file.write(bytes);
  file.commit();
}

void checkOutputFile(const std::string& path) {
  const std::string place = placeOf(path);
  const PathKind kind = kindOf(place);
  if (kind.folder) throw OutputFileError(path, reasonOf(EISDIR));
  if (kind.exists && !kind.regular) {
    // A device or pipe is written in place; opening it here could block or
    // have effects of its own, so only the permission is asked.
    if (::access(place.c_str(), W_OK) != 0) throw OutputFileError(path, reasonOf(errno));
    return;
  }
  const fs::path folder = folderOf(place);
  const PathKind folderKind = kindOf(folder.string());
  if (!folderKind.exists) throw OutputFileError(path, reasonOf(folderKind.error));
  if (!folderKind.folder) throw OutputFileError(path, reasonOf(ENOTDIR));
  if (const std::string why = probeFolder(folder); !why.empty()) throw OutputFileError(path, why);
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
