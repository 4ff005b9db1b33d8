#include "hosts/desktop/sdl_screenshot.h"

#include <gtest/gtest.h>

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

Picture randomPicture(unsigned seed, int palette) {
  Picture picture;
  std::mt19937 random(seed);
  for (auto& p : picture.pixels) p = static_cast<std::uint8_t>(random() % 4);
  picture.palette = palette;
  return picture;
}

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
      ASSERT_EQ(large->at(4 * x + 2, (2 * y + 1) * 960 / 400), small->at(x, y)) << x << "," << y;
    }
  }
  const auto green = readPng(second.picture);
  ASSERT_TRUE(green);
  const auto colours = monitorColours(0, 0, Monitor::Green);
  for (int i = 0; i < 500; ++i) {
    const int x = i * 7 % kScreenWidth;
    const int y = i * 13 % kScreenHeight;
    ASSERT_EQ(green->at(x, y), colours[picture.at(x, y)]) << x << "," << y;
  }
}

TEST_F(Screenshots, AFolderThatCannotTakeThemIsOneLine) {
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

TEST_F(Screenshots, FolderIsOrbilineInThePicturesFolderElseTheCurrentOne) {
  const fs::path pictures = dir_ / "pictures";
  const fs::path home = dir_ / "home";
  fs::create_directories(pictures);
  fs::create_directories(home / "Pictures");
  const std::string p = pictures.string();
  const std::string h = home.string();
  const std::string missing = (dir_ / "missing").string();
  EXPECT_EQ(screenshotFolder(p.c_str(), h.c_str()), p + "/Orbiline");
  EXPECT_TRUE(fs::is_directory(pictures / "Orbiline"));
  EXPECT_EQ(screenshotFolder(missing.c_str(), h.c_str()), h + "/Pictures/Orbiline");
  EXPECT_EQ(screenshotFolder("", h.c_str()), h + "/Pictures/Orbiline");
  EXPECT_EQ(screenshotFolder(nullptr, missing.c_str()), ".");
  EXPECT_EQ(screenshotFolder(nullptr, nullptr), ".");
  EXPECT_FALSE(fs::exists(dir_ / "missing"));  // nothing made where nothing was
}

}  // namespace
}  // namespace orbiline::desktop
