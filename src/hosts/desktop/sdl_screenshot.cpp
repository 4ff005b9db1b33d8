#include "hosts/desktop/sdl_screenshot.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <vector>

#include "hosts/common/look.h"
#include "hosts/desktop/sdl_presenter.h"
#include "io/output_file.h"

namespace orbiline::desktop {

namespace {

constexpr Size kLarge{1280, 960};

bool isFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

RgbImage fromPixels(Size size, const std::vector<std::uint32_t>& pixels) {
  RgbImage image{size.w, size.h, {}};
  image.rgb.reserve(pixels.size() * 3);
  for (const std::uint32_t p : pixels) {
    image.rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    image.rgb.push_back(static_cast<std::uint8_t>(p >> 8));
    image.rgb.push_back(static_cast<std::uint8_t>(p));
  }
  return image;
}

// The picture in the monitor's colours as they stand, calm or not: a
// screenshot is of the program's picture, not of a moment of its easing.
std::vector<std::uint32_t> argbPixels(const Picture& picture, Monitor monitor) {
  std::vector<std::uint32_t> pixels(picture.pixels.size());
  Look(LookSettings{monitor, false}).show(picture, 0, PixelLayout{}, pixels);
  return pixels;
}

}  // namespace

std::string screenshotFolder(const char* picturesDir, const char* home) {
  std::vector<std::string> candidates;
  if (picturesDir != nullptr && *picturesDir != '\0') candidates.emplace_back(picturesDir);
  if (home != nullptr && *home != '\0') candidates.push_back(std::string(home) + "/Pictures");
  for (const std::string& pictures : candidates) {
    if (!isFolder(pictures)) continue;
    std::string folder = pictures + "/Orbiline";
    if (isFolder(folder) || mkdir(folder.c_str(), 0755) == 0) return folder;
  }
  return ".";
}

RgbImage shownImage(const Picture& picture, Monitor monitor) {
  return fromPixels({kScreenWidth, kScreenHeight}, argbPixels(picture, monitor));
}

RgbImage largeImage(const Picture& picture, Monitor monitor) {
  SharpScaler scaler;
  scaler.resize(sharpScaleSize({0, 0, kLarge.w, kLarge.h}, 0, 0), kLarge);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kLarge.w) * kLarge.h);
  scaler.scale(argbPixels(picture, monitor).data(), pixels.data(), kLarge.w);
  return fromPixels(kLarge, pixels);
}

Screenshot saveScreenshot(const Picture& picture, Monitor monitor, const std::string& folder,
                          const std::tm& when) {
  std::array<char, 64> stamp{};
  std::strftime(stamp.data(), stamp.size(), "orbiline-%Y-%m-%d-%H%M%S", &when);
  // The first name free for both files.
  Screenshot shot;
  for (int n = 1;; ++n) {
    const std::string base =
        folder + "/" + stamp.data() + (n > 1 ? std::string("-").append(std::to_string(n)) : "");
    shot = {base + ".png", base + "-1280x960.png"};
    if (!exists(shot.picture) && !exists(shot.large)) break;
  }
  writePng(shot.picture, shownImage(picture, monitor));
  writePng(shot.large, largeImage(picture, monitor));
  return shot;
}

}  // namespace orbiline::desktop
