#pragma once

#include <ctime>
#include <string>

#include "hosts/desktop/desktop_options.h"
#include "io/png_file.h"
#include "platform/picture.h"

namespace orbiline::desktop {

// The folder screenshots go to: Orbiline in the pictures folder the desktop
// names ($XDG_PICTURES_DIR, else ~/Pictures), made when the pictures folder
// exists; else the current folder.  The arguments are those two variables'
// values, null when unset.
std::string screenshotFolder(const char* picturesDir, const char* home);

// The picture as shown, at its own 320x200 and as an aspect-correct 1280x960
// copy scaled the way the window scales it.
RgbImage shownImage(const Picture& picture, Monitor monitor);
RgbImage largeImage(const Picture& picture, Monitor monitor);

struct Screenshot {
  std::string picture;  // 320x200
  std::string large;    // 1280x960
};

// Writes both PNG files into the folder, named by the date and time; a name
// already taken gets a number, so no file is ever overwritten.  Throws
// OutputFileError with one line saying why.
Screenshot saveScreenshot(const Picture& picture, Monitor monitor, const std::string& folder,
                          const std::tm& when);

}  // namespace orbiline::desktop
