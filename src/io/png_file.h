#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/output_file.h"
#include "platform/picture.h"

namespace orbiline {

// An RGB image, row by row, three bytes a pixel.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  Rgb at(int x, int y) const;
  friend bool operator==(const RgbImage&, const RgbImage&) = default;
};

// The picture in the colours of its palette, 320x200.
RgbImage renderPicture(const Picture& picture);

// Writes an 8-bit RGB PNG with no time stamp or other varying chunk, so the
// same image gives the same bytes.  The file is written whole or not at all
// (see OutputFile); a failure throws OutputFileError, whose one line says why
// (libpng prints nothing of its own).
void writePng(const std::string& path, const RgbImage& image, ReadOnly readOnly = ReadOnly::Refuse,
              StopSignals* stop = nullptr);
// The same encoding into a file the caller opened and commits itself, with
// the image's resolution in a pHYs chunk when dotsPerInch is above 0.  A
// failure marks the file failed, for its commit to report.
void encodePng(OutputFile& file, const RgbImage& image, int dotsPerInch = 0);
// Reads an 8-bit RGB or RGBA PNG (alpha dropped); nullopt on failure.
std::optional<RgbImage> readPng(const std::string& path, std::string* error = nullptr);

}  // namespace orbiline
