/*
 * Checks how a screen picture is saved as PNG files and which folder they go to. The saving tests
 * make a picture of seeded noise and a fixed time, hand both to saveScreenshot with a path under
 * the fixture's dir_, then read the files back or look at what is left. The folder tests split the
 * choice in two: picturesDirIn gets the text of a user-dirs file, and screenshotFolder gets its
 * paths as arguments, with real folders made under dir_ for it to find.
 */
#include "hosts/desktop/sdl_screenshot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include "hosts/desktop/sdl_presenter.h"
#include "io/output_file.h"
#include "io/png_file.h"
#include "support/scratch_folder.h"

namespace orbiline::desktop {
namespace {

namespace fs = std::filesystem;

using Screenshots = ScratchFolderTest;

// Colour numbers stay within 0 to 3, and the same seed gives the same picture on each run. Noise
// compresses badly, which the size limit test below relies on to get a large file.
Picture randomPicture(unsigned seed, int palette) {
  Picture picture;
  std::mt19937 random(seed);
  for (auto& p : picture.pixels) p = static_cast<std::uint8_t>(random() % 4);
  picture.palette = palette;
  return picture;
}

// std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
// Fields not set here, such as the weekday, stay zero.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  return when;
}

TEST_F(Screenshots, BothPicturesAsShownNamedByTimeAndNeverOverwritten) {
  const Picture picture = randomPicture(1, 0);
  const std::tm when = at(2026, 12, 18, 9, 5, 7);
  const Screenshot first = saveScreenshot(picture, Monitor::Colour, dir_.string(), when);
  EXPECT_EQ(first.picture, (dir_ / "orbiline-2026-12-18-090507.png").string());
  EXPECT_EQ(first.large, (dir_ / "orbiline-2026-12-18-090507-1280x960.png").string());
  // The same second again, in another colour: new names, the first files kept.
  const Screenshot second = saveScreenshot(picture, Monitor::Green, dir_.string(), when);
  // The counter follows the time and comes before the size, so both files of a pair share one
  // stem.
  EXPECT_EQ(second.picture, (dir_ / "orbiline-2026-12-18-090507-2.png").string());
  EXPECT_EQ(second.large, (dir_ / "orbiline-2026-12-18-090507-2-1280x960.png").string());

  const auto small = readPng(first.picture);
  ASSERT_TRUE(small);
  EXPECT_EQ(*small, renderPicture(picture));
  const auto large = readPng(first.large);
  ASSERT_TRUE(large);
  ASSERT_EQ(large->width, 1280);
  ASSERT_EQ(large->height, 960);
  // Every pixel's centre in the large copy has that pixel's colour.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // Source rows are 4.8 high here, so the centre is worked out in whole numbers, multiplying
      // before dividing: row 1 gives 3 * 960 / 400 = 7, inside its span from 4.8 to 9.6.
      ASSERT_EQ(large->at(4 * x + 2, (2 * y + 1) * 960 / 400), small->at(x, y)) << x << "," << y;
    }
  }
  const auto green = readPng(second.picture);
  ASSERT_TRUE(green);
  const auto colours = monitorColours(0, 0, Monitor::Green);
  // A sample is enough here: steps of 7 and 13 share no factor with 320 and 200, so 500 of them
  // touch every column and every row.
  for (int i = 0; i < 500; ++i) {
    const int x = i * 7 % kScreenWidth;
    const int y = i * 13 % kScreenHeight;
    ASSERT_EQ(green->at(x, y), colours[picture.at(x, y)]) << x << "," << y;
  }
}

TEST_F(Screenshots, AFolderThatCannotTakeThemIsOneLine) {
  // A plain file in the folder's place makes the write fail for any user, root included, which a
  // permission bit would not.
  const std::string notAFolder = (dir_ / "file").string();
  writeWholeFile(notAFolder, "x");
  try {
    saveScreenshot(randomPicture(2, 1), Monitor::Colour, notAFolder, at(2026, 1, 2, 3, 4, 5));
    ADD_FAILURE() << "wrote into a file as if it were a folder";
  } catch (const OutputFileError& e) {
    const std::string line = e.what();
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_NE(line.find(notAFolder), std::string::npos) << line;
  }
}

TEST_F(Screenshots, OneThatCannotBeWrittenWholeLeavesNoFile) {
  // A size limit that takes the 320x200 file (about 40 kB of noise) and not
  // its large copy (about 140 kB): the first is removed again.  In a process
  // of its own, so the limit stays there.
  const auto attempt = [this] {
    // Going past the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
    // the write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit applies to each file by itself, not to their sum, so 80,000 bytes falls between
    // the two sizes.
    const rlimit limit{80'000, 80'000};
    setrlimit(RLIMIT_FSIZE, &limit);
    bool refused = false;
    try {
      saveScreenshot(randomPicture(3, 1), Monitor::Colour, dir_.string(), at(2026, 1, 2, 3, 4, 5));
    } catch (const OutputFileError&) {
      refused = true;
    }
    // The exit status is the only result passed back to the parent: 0 needs both the exception and
    // an empty folder.
    std::exit(refused && fs::is_empty(dir_) ? 0 : 1);
  };
  EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

TEST(PicturesFolder, AsTheDesktopNamesIt) {
  // Each text is read with /home/u as the home folder. A last line without a newline still counts,
  // escaped quotes are undone and a trailing slash is dropped.
  const struct {
    std::string userDirs;
    std::string expected;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/u/Bilder"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Im\xc3\xa1genes\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
       "/home/u/Im\xc3\xa1genes"},
      {"XDG_PICTURES_DIR=\"/srv/photos/u\"", "/srv/photos/u"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pictures\\\"\"\n", "/home/u/My \"Pictures\""},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/u"},
      // What the file's rules do not allow names nothing.
      {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/unclosed\n", ""},
      {"  XDG_PICTURES_DIR=\"$HOME/Indented\"\n", ""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(picturesDirIn(c.userDirs, "/home/u"), c.expected) << c.userDirs;
}

TEST_F(Screenshots, FolderIsOrbilineInThePicturesFolderElseTheCurrentOne) {
  const fs::path pictures = dir_ / "pictures";
  const fs::path home = dir_ / "home";
  fs::create_directories(pictures);
  fs::create_directories(home / "Pictures");
  fs::create_directories(home / "Bilder");
  const std::string p = pictures.string();
  const std::string h = home.string();
  const std::string missing = (dir_ / "missing").string();
  const std::string here = fs::current_path().string();
  EXPECT_EQ(screenshotFolder({p.c_str(), nullptr, h.c_str()}), p + "/Orbiline");
  EXPECT_TRUE(fs::is_directory(pictures / "Orbiline"));
  // A folder that is named but missing leads to the current one, not on to the Pictures folder
  // under home.
  EXPECT_EQ(screenshotFolder({missing.c_str(), nullptr, h.c_str()}), here);
  EXPECT_EQ(screenshotFolder({"", nullptr, h.c_str()}), h + "/Pictures/Orbiline");
  // The desktop's own file, in ~/.config or XDG_CONFIG_HOME.
  fs::create_directories(home / ".config");
  // Written only now, because the check above expects home/Pictures, which this entry replaces.
  writeWholeFile((home / ".config/user-dirs.dirs").string(), "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(screenshotFolder({nullptr, nullptr, h.c_str()}), h + "/Bilder/Orbiline");
  const std::string config = (dir_ / "config").string();
  fs::create_directories(config);
  writeWholeFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + p + "\"\n");
  // The file under home/.config still names Bilder, so this shows that the given config folder
  // goes first.
  EXPECT_EQ(screenshotFolder({nullptr, config.c_str(), h.c_str()}), p + "/Orbiline");
  EXPECT_EQ(screenshotFolder({nullptr, nullptr, missing.c_str()}), here);
  EXPECT_EQ(screenshotFolder({nullptr, nullptr, nullptr}), here);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));  // nothing made where nothing was
}

}  // namespace
}  // namespace orbiline::desktop
