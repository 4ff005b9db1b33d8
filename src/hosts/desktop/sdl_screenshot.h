#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "hosts/desktop/desktop_options.h"
#include "io/png_file.h"
#include "platform/picture.h"

namespace orbiline::desktop {

// Where the desktop keeps the user's pictures, as `xdg-user-dir PICTURES`
// finds it and as desktops write it (translated or moved: ~/Bilder,
// ~/Imágenes): the environment's XDG_PICTURES_DIR; else the one named in
// user-dirs.dirs, in XDG_CONFIG_HOME or ~/.config, with $HOME expanded; else
// ~/Pictures.  "" without a home.
struct PicturesPlaces {
  const char* picturesDir = nullptr;  // the values of these variables, null when unset
  const char* configHome = nullptr;
  const char* home = nullptr;
};
std::string picturesFolder(const PicturesPlaces& places);

// The pictures folder a user-dirs.dirs file names (its XDG_PICTURES_DIR line:
// "$HOME/Pictures" or an absolute path, in double quotes), with $HOME
// expanded; "" when it names none.
std::string picturesDirIn(std::string_view userDirs, std::string_view home);

// The folder screenshots go to, as a whole path: Orbiline in the pictures
// folder, made when the pictures folder exists; else the current folder.
std::string screenshotFolder(const PicturesPlaces& places);

// The picture as shown, at its own 320x200 and as an aspect-correct 1280x960
// copy scaled the way the window scales it.
RgbImage shownImage(const Picture& picture, Monitor monitor);
RgbImage largeImage(const Picture& picture, Monitor monitor);

struct Screenshot {
  std::string picture;  // 320x200
  std::string large;    // 1280x960
};

// Writes both PNG files into the folder, named by the date and time; a name
// already taken gets a number, so no file is ever overwritten.  Both files
// are written or neither.  Throws OutputFileError with one line saying why.
Screenshot saveScreenshot(const Picture& picture, Monitor monitor, const std::string& folder,
                          const std::tm& when);

}  // namespace orbiline::desktop
