#include "io/output_file.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "io/png_file.h"
#include "support/scratch_folder.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

using OutputFileTest = ScratchFolderTest;

// Noise compresses badly, so its PNG is several times the size of any limit
// the tests set.
RgbImage noise() {
  RgbImage image{320, 200, std::vector<std::uint8_t>(320 * 200 * 3)};
  std::mt19937 random(7);
  for (auto& byte : image.rgb) byte = static_cast<std::uint8_t>(random());
  return image;
}

// A lower limit on the size of files this process writes, with the signal
// that would end the process ignored, so a write past it fails instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};

TEST_F(OutputFileTest, TheFileAppearsWholeOnlyAtCommit) {
  std::ofstream(path("out.txt")) << "old";
  {
    OutputFile file(path("out.txt"));
    EXPECT_TRUE(file.write("new "));
    EXPECT_TRUE(file.write("bytes"));
    EXPECT_EQ(readFile(path("out.txt")), "old");  // nothing shows before the commit
    file.commit();
  }
  EXPECT_EQ(readFile(path("out.txt")), "new bytes");
  EXPECT_EQ(entries(), std::vector<std::string>{"out.txt"});

  writeWholeFile(path("fresh.txt"), "");
  EXPECT_TRUE(fs::is_regular_file(path("fresh.txt")));
  EXPECT_EQ(fs::file_size(path("fresh.txt")), 0u);
}

// Who writes in a row of the replacing table.  Root may write anywhere, so
// where a row needs a writer that permissions stop, root runs it as nobody.
enum class Writer {
  Self,        // this process
  Restricted,  // this process, or nobody when this process is root
};

// A user other than the writer owns the file: as root, nobody owns it when
// root writes and root owns it when nobody does.
enum class Owner { Writer, Other };

struct ReplaceRow {
  const char* what;
  Writer writer;
  Owner owner;
  // Makes "target" (the path written) in the row's folder and whatever
  // stands behind it; given the file's owner.
  std::function<void(const fs::path& folder, uid_t owner, gid_t group)> make;
  unsigned folderMode;
  ReadOnly readOnly;
  std::string error;   // the reason after "cannot write '...': ", "" if written
  const char* holder;  // the file that must hold the bytes afterwards
  unsigned mode;       // its mode afterwards
  bool ownerKept;      // it still belongs to the owner above
  std::function<void(const fs::path& folder)> more;  // further checks, or null
};

struct User {
  uid_t uid;
  gid_t gid;
};

User nobody() {
  const passwd* entry = ::getpwnam("nobody");
  return entry ? User{entry->pw_uid, entry->pw_gid} : User{65534, 65534};
}

// Runs `write` as `user` in a child process; "" if it wrote, else the error.
std::string writeAs(std::optional<User> user, const std::function<void()>& write) {
  const auto attempt = [&]() -> std::string {
    try {
      write();
      return {};
    } catch (const OutputFileError& e) {
      return e.what();
    }
  };
  if (!user) return attempt();
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(user->gid) != 0 || ::setuid(user->uid) != 0) {
      ::_exit(3);
    }
    const std::string error = attempt();
    const bool sent =
        ::write(channel[1], error.data(), error.size()) == static_cast<ssize_t>(error.size());
    ::_exit(sent ? 0 : 4);
  }
  ::close(channel[1]);
  std::string error;
  char buffer[512];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    error.append(buffer, got);
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the writer did not run";
  return error;
}

void makeFile(const fs::path& file, const std::string& bytes, unsigned mode, uid_t uid, gid_t gid) {
  std::ofstream(file) << bytes;
  ASSERT_EQ(::chown(file.c_str(), uid, gid), 0);
  ASSERT_EQ(::chmod(file.c_str(), mode), 0);
}

unsigned modeOf(const fs::path& file) {
  struct stat st {};
  return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The rule for replacing a file, row by row: what the file is, who writes it
// and whether a read-only file may be replaced; then the error, or where the
// bytes are and what the file still is.
TEST(OutputFileReplacing, KeepsTheFileAsTheShellWouldButWhole) {
  const bool root = ::geteuid() == 0;
  using F = const fs::path&;
  const ReplaceRow table[] = {
      {"a file is replaced, its mode kept", Writer::Self, Owner::Writer,
       [](F f, uid_t u, gid_t g) { makeFile(f / "target", "old", 0640, u, g); }, 0755,
       ReadOnly::Refuse, "", "target", 0640, true, nullptr},
      {"a read-only file is refused", Writer::Self, Owner::Writer,
       [](F f, uid_t u, gid_t g) { makeFile(f / "target", "old", 0444, u, g); }, 0755,
       ReadOnly::Refuse, "read-only file", "target", 0444, true, nullptr},
      {"a read-only file is replaced when asked, still read-only", Writer::Self, Owner::Writer,
       [](F f, uid_t u, gid_t g) { makeFile(f / "target", "old", 0444, u, g); }, 0755,
       ReadOnly::Replace, "", "target", 0444, true, nullptr},
      {"a link is written through and stays a link", Writer::Self, Owner::Writer,
       [](F f, uid_t u, gid_t g) {
         fs::create_directory(f / "elsewhere");
         makeFile(f / "elsewhere/real", "old", 0600, u, g);
         fs::create_symlink("elsewhere/real", f / "target");
       },
       0755, ReadOnly::Refuse, "", "elsewhere/real", 0600, true,
       [](F f) { EXPECT_TRUE(fs::is_symlink(f / "target")); }},
      {"a link to no file yet makes the file it names", Writer::Self, Owner::Writer,
       [](F f, uid_t, gid_t) {
         fs::create_directory(f / "elsewhere");
         fs::create_symlink("elsewhere/real", f / "target");
       },
       0755, ReadOnly::Refuse, "", "elsewhere/real", 0644, true,
       [](F f) { EXPECT_TRUE(fs::is_symlink(f / "target")); }},
      {"a loop of links is refused", Writer::Self, Owner::Writer,
       [](F f, uid_t, gid_t) {
         fs::create_symlink("other", f / "target");
         fs::create_symlink("target", f / "other");
       },
       0755, ReadOnly::Refuse, "Too many levels of symbolic links", nullptr, 0, false, nullptr},
      {"a file with another name keeps it, and both names show the new bytes", Writer::Self,
       Owner::Writer,
       [](F f, uid_t u, gid_t g) {
         makeFile(f / "target", "old", 0644, u, g);
         fs::create_hard_link(f / "target", f / "other name");
       },
       0755, ReadOnly::Refuse, "", "target", 0644, true,
       [](F f) {
         EXPECT_EQ(fs::hard_link_count(f / "target"), 2u);
         EXPECT_EQ(readFile((f / "other name").string()), readFile((f / "target").string()));
       }},
      {"in a folder that takes no new file, a writable file is written in place",
       Writer::Restricted, Owner::Writer,
       [](F f, uid_t u, gid_t g) { makeFile(f / "target", "old", 0664, u, g); }, 0555,
       ReadOnly::Refuse, "", "target", 0664, true, nullptr},
      {"in a folder that takes no new file, a read-only file stays refused when asked",
       Writer::Restricted, Owner::Writer,
       [](F f, uid_t u, gid_t g) { makeFile(f / "target", "old", 0444, u, g); }, 0555,
       ReadOnly::Replace, "Permission denied", "target", 0444, true, nullptr},
      {"another user's file keeps its owner", Writer::Self, Owner::Other,
       [](F f, uid_t u, gid_t g) { makeFile(f / "target", "old", 0644, u, g); }, 0755,
       ReadOnly::Refuse, "", "target", 0644, true, nullptr},
      {"another user's file that the writer may write keeps its owner", Writer::Restricted,
       Owner::Other, [](F f, uid_t u, gid_t g) { makeFile(f / "target", "old", 0666, u, g); }, 0777,
       ReadOnly::Refuse, "", "target", 0666, true, nullptr},
      {"another user's file the writer may not write is read-only to it", Writer::Restricted,
       Owner::Other, [](F f, uid_t u, gid_t g) { makeFile(f / "target", "old", 0644, u, g); }, 0777,
       ReadOnly::Refuse, "read-only file", "target", 0644, true, nullptr},
  };

  char base[] = "/tmp/orbiline-replacing-XXXXXX";
  ASSERT_NE(::mkdtemp(base), nullptr);
  ASSERT_EQ(::chmod(base, 0755), 0);
  const User self{::geteuid(), ::getegid()};
  int number = 0;
  for (const ReplaceRow& row : table) {
    const bool needsRoot = row.owner == Owner::Other;
    if (needsRoot && !root) {
      std::printf("[  SKIPPED ] %s: making another user's file needs root\n", row.what);
      continue;
    }
    const std::optional<User> writer =
        root && row.writer == Writer::Restricted ? std::optional<User>(nobody()) : std::nullopt;
    const User writing = writer ? *writer : self;
    const User owner = row.owner == Owner::Writer ? writing : (writer ? self : nobody());
    const fs::path folder = fs::path(base) / std::to_string(++number);
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), writing.uid, writing.gid), 0);
    row.make(folder, owner.uid, owner.gid);
    ASSERT_EQ(::chmod(folder.c_str(), row.folderMode), 0);

    const std::string target = (folder / "target").string();
    const std::string error =
        writeAs(writer, [&] { writeWholeFile(target, "new bytes", row.readOnly); });
    ::chmod(folder.c_str(), 0755);
    if (row.error.empty()) {
      EXPECT_EQ(error, "") << row.what;
    } else {
      EXPECT_EQ(error, "cannot write '" + target + "': " + row.error) << row.what;
    }
    if (row.holder) {
      const fs::path holder = folder / row.holder;
      EXPECT_EQ(readFile(holder.string()), row.error.empty() ? "new bytes" : "old") << row.what;
      EXPECT_EQ(modeOf(holder), row.mode) << row.what;
      struct stat st {};
      ASSERT_EQ(::stat(holder.c_str(), &st), 0) << row.what;
      if (row.ownerKept) {
        EXPECT_EQ(st.st_uid, owner.uid) << row.what;
      }
    }
    if (row.more) row.more(folder);
    // Nothing of the writing is left beside the file.
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("."))
          << row.what << ": " << entry.path();
    }
  }
  fs::remove_all(base);
}

// Written in place, a file that the new bytes do not fit gets its old bytes
// back: a file with a second name is written in place, here past a file size
// limit.
TEST_F(OutputFileTest, AFailedWriteInPlaceLeavesTheOldBytes) {
  std::ofstream(path("target")) << "old";
  fs::create_hard_link(path("target"), path("other name"));
  try {
    const FileSizeLimit limit(1000);
    writePng(path("target"), noise());
    ADD_FAILURE() << "reported as written";
  } catch (const OutputFileError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write '" + path("target") + "': File too large");
  }
  EXPECT_EQ(readFile(path("target")), "old");
  EXPECT_EQ(readFile(path("other name")), "old");
  EXPECT_EQ(entries(), (std::vector<std::string>{"other name", "target"}));
}

TEST_F(OutputFileTest, AWriteNeverCommittedLeavesTheFolderAsItWas) {
  std::ofstream(path("kept.txt")) << "old";
  try {
    OutputFile replacing(path("kept.txt"));
    OutputFile fresh(path("fresh.txt"));
    replacing.write("half");
    fresh.write("half");
    throw std::runtime_error("the run failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"kept.txt"});
  EXPECT_EQ(readFile(path("kept.txt")), "old");
}

TEST_F(OutputFileTest, EveryFailureIsOneLineNamingTheFileOnce) {
  const std::string big(1 << 16, 'x');
  const struct {
    const char* what;
    std::function<void()> write;
    std::string message;
  } table[] = {
      {"bytes to a full device", [&] { writeWholeFile("/dev/full", big); },
       "cannot write '/dev/full': No space left on device"},
      {"a few bytes to a full device, failing only at the flush",
       [] { writeWholeFile("/dev/full", "x"); },
       "cannot write '/dev/full': No space left on device"},
      {"a picture to a full device", [] { writePng("/dev/full", noise()); },
       "cannot write '/dev/full': No space left on device"},
      {"a picture into a missing folder", [&] { writePng(path("none/x.png"), noise()); },
       "cannot write '" + path("none/x.png") + "': No such file or directory"},
      {"over a folder", [&] { writeWholeFile(dir_.string(), "x"); },
       "cannot write '" + dir_.string() + "': Is a directory"},
      {"a picture past the file size limit",
       [&] {
         const FileSizeLimit limit(1000);
         writePng(path("big.png"), noise());
       },
       "cannot write '" + path("big.png") + "': File too large"},
      {"bytes past the file size limit",
       [&] {
         const FileSizeLimit limit(1000);
         writeWholeFile(path("big.txt"), big);
       },
       "cannot write '" + path("big.txt") + "': File too large"},
  };
  for (const auto& row : table) {
    ::testing::internal::CaptureStderr();
    try {
      row.write();
      ADD_FAILURE() << row.what << ": reported as written";
    } catch (const OutputFileError& e) {
      EXPECT_EQ(e.what(), row.message) << row.what;
    }
    // libpng's own messages would come before ours.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << row.what;
  }
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(OutputFileTest, APictureReadsBackAsWritten) {
  const RgbImage image = noise();
  writePng(path("noise.png"), image);
  const auto back = readPng(path("noise.png"));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, image);
}

TEST_F(OutputFileTest, OutputsAreCheckedBeforeAnythingIsWritten) {
  std::ofstream(path("file")) << "x";
  fs::create_directories(dir_ / "folder");
  const auto fine = [](auto check, const std::string& p) {
    try {
      check(p);
      return std::string();
    } catch (const OutputFileError& e) {
      return std::string(e.what());
    }
  };
  const struct {
    bool folder;  // checkOutputFolder, else checkOutputFile
    std::string path;
    std::string error;  // "" when the output can be written
  } table[] = {
      {false, path("new.png"), ""},
      {false, path("file"), ""},
      {false, "/dev/null", ""},
      {false, path("none/x.png"),
       "cannot write '" + path("none/x.png") + "': No such file or directory"},
      {false, path("file/x.png"), "cannot write '" + path("file/x.png") + "': Not a directory"},
      {false, path("folder"), "cannot write '" + path("folder") + "': Is a directory"},
      {true, path("folder"), ""},
      {true, path("new/deeper/still"), ""},
      {true, path("file"), "cannot write '" + path("file") + "': Not a directory"},
      {true, path("file/sub"), "cannot write '" + path("file/sub") + "': Not a directory"},
  };
  for (const auto& row : table) {
    const std::string error =
        row.folder ? fine([](const std::string& p) { checkOutputFolder(p); }, row.path)
                   : fine([](const std::string& p) { checkOutputFile(p); }, row.path);
    EXPECT_EQ(error, row.error) << row.path << (row.folder ? " as a folder" : "");
  }
  // The checks make nothing and leave no trace of their trials.
  EXPECT_EQ(entries(), (std::vector<std::string>{"file", "folder"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

}  // namespace
}  // namespace orbiline
