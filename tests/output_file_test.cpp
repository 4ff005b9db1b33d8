#include "io/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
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

TEST_F(OutputFileTest, AReplacedFileKeepsItsLinkAndItsPermissions) {
  // A link into another folder: the file it names gets the bytes, and the
  // link is still a link to it.
  fs::create_directories(path("elsewhere"));
  std::ofstream(path("elsewhere/real.txt")) << "old";
  fs::create_symlink("elsewhere/real.txt", path("link.txt"));
  checkOutputFile(path("link.txt"));
  writeWholeFile(path("link.txt"), "through the link");
  EXPECT_TRUE(fs::is_symlink(path("link.txt")));
  EXPECT_EQ(readFile(path("elsewhere/real.txt")), "through the link");
  EXPECT_EQ(entries(), (std::vector<std::string>{"elsewhere", "link.txt"}));

  // A private file stays private.
  std::ofstream(path("private.txt")) << "old";
  fs::permissions(path("private.txt"), fs::perms::owner_read | fs::perms::owner_write);
  writeWholeFile(path("private.txt"), "new");
  EXPECT_EQ(readFile(path("private.txt")), "new");
  EXPECT_EQ(fs::status(path("private.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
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
        row.folder ? fine(checkOutputFolder, row.path) : fine(checkOutputFile, row.path);
    EXPECT_EQ(error, row.error) << row.path << (row.folder ? " as a folder" : "");
  }
  // The checks make nothing and leave no trace of their trials.
  EXPECT_EQ(entries(), (std::vector<std::string>{"file", "folder"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

}  // namespace
}  // namespace orbiline
