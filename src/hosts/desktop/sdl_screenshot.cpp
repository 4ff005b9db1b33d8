/*
 * Turns a picture into two PNG files and finds the folder for them. The folder search goes from
 * environment values through the user-dirs.dirs text to a default, and falls back to the current
 * directory when no pictures folder is usable. Both images start from the same 32-bit pixels made
 * by Look; the large one then passes through SharpScaler before the pixels are unpacked to RGB
 * bytes.
 */
#include "hosts/desktop/sdl_screenshot.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// lstat does not follow links, so a symbolic link whose target is gone still counts as a taken
// name.
bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Takes red from bits 16 to 23, green from 8 to 15 and blue from the lowest eight, dropping the
// top byte: 0xFF102030 becomes 10 20 30.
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

// Reads line by line without stopping at a match, so the last usable entry wins; a malformed one
// leaves an earlier result standing.
std::string picturesDirIn(std::string_view userDirs, std::string_view home) {
  std::string found;
  while (!userDirs.empty()) {
    const std::size_t end = userDirs.find('\n');
    std::string_view line = userDirs.substr(0, end);
    // At the last line find() gives npos, and npos + 1 would wrap to 0 and read the same text
    // forever, hence the separate case.
    userDirs = end == std::string_view::npos ? std::string_view() : userDirs.substr(end + 1);
    constexpr std::string_view kName = "XDG_PICTURES_DIR=\"";
    if (!line.starts_with(kName)) continue;
    line.remove_prefix(kName.size());
    // The value runs to the closing quote; a backslash takes the next
    // character as it is.
    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (line[i] == '"') {
        closed = true;
        break;
      } else {
        value += line[i];
      }
    }
    if (!closed) continue;
    // "$HOME/..." or an absolute path, nothing else.
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      if (home.empty()) continue;
      // Skips the five characters of "$HOME": with home "/home/u", "$HOME/Bilder" becomes
      // "/home/u/Bilder".
      found = std::string(home).append(value.substr(5));
    } else if (value.starts_with('/')) {
      found = value;
    }
  }
  // "$HOME/" names the home itself.
  while (found.size() > 1 && found.ends_with('/')) found.pop_back();
  return found;
}

std::string picturesFolder(const PicturesPlaces& places) {
  if (places.picturesDir != nullptr && *places.picturesDir != '\0') return places.picturesDir;
  const std::string home = places.home != nullptr ? places.home : "";
  const std::string config = places.configHome != nullptr && *places.configHome != '\0'
                                 ? std::string(places.configHome)
                             : home.empty() ? std::string()
                                            : home + "/.config";
  if (!config.empty()) {
    // A file that cannot be opened reads as empty text, which names no folder, so the default
    // below applies.
    std::ifstream file(config + "/user-dirs.dirs");
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    if (std::string named = picturesDirIn(text, home); !named.empty()) return named;
  }
  return home.empty() ? std::string() : home + "/Pictures";
}

std::string screenshotFolder(const PicturesPlaces& places) {
  const std::string pictures = picturesFolder(places);
  if (isFolder(pictures)) {
    std::string folder = pictures + "/Orbiline";
    // mkdir makes just this last level, and the call fails if a plain file has the name; the
    // current directory is then used.
    if (isFolder(folder) || mkdir(folder.c_str(), 0755) == 0) return folder;
  }
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(".") : here.string();
}

RgbImage shownImage(const Picture& picture, Monitor monitor) {
  return fromPixels({kScreenWidth, kScreenHeight}, argbPixels(picture, monitor));
}

RgbImage largeImage(const Picture& picture, Monitor monitor) {
  SharpScaler scaler;
  // For 1280x960 the intermediate is 1280x1000, 4 times the width and 5 times the height, since 4
  // times 200 rows would fall short of 960.
  scaler.resize(sharpScaleSize({0, 0, kLarge.w, kLarge.h}, 0, 0), kLarge);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kLarge.w) * kLarge.h);
  // A newly resized scaler has no earlier frame to compare with, so it fills every row. The source
  // vector is a temporary that lives until this call ends.
  scaler.scale(argbPixels(picture, monitor).data(), pixels.data(), kLarge.w);
  return fromPixels(kLarge, pixels);
}

Screenshot saveScreenshot(const Picture& picture, Monitor monitor, const std::string& folder,
                          const std::tm& when) {
  std::array<char, 64> stamp{};
  std::strftime(stamp.data(), stamp.size(), "orbiline-%Y-%m-%d-%H%M%S", &when);
  // The first name free for both files.
  Screenshot shot;
  // The first try has no number, the next ends in "-2". Both names must be free together, so the
  // pair shares one base.
  for (int n = 1;; ++n) {
    const std::string base =
        folder + "/" + stamp.data() + (n > 1 ? std::string("-").append(std::to_string(n)) : "");
    shot = {base + ".png", base + "-1280x960.png"};
    if (!exists(shot.picture) && !exists(shot.large)) break;
  }
  // Outside the try because a failure here comes before the large file is begun, leaving no
  // partner to remove.
  writePng(shot.picture, shownImage(picture, monitor));
  try {
    writePng(shot.large, largeImage(picture, monitor));
  } catch (const OutputFileError&) {
    // One without the other is no screenshot.
    std::remove(shot.picture.c_str());
    throw;
  }
  return shot;
}

}  // namespace orbiline::desktop
