/*
 * Turns palette pictures into RGB images and moves those to and from PNG files through libpng. The
 * parts share one layout, three bytes per pixel in unpadded rows from the top, so pixel lookup,
 * the writer's row pointers and the reader's buffer agree. Writing goes row by row, reading uses
 * libpng's simplified interface, and both report failure by their return value and an optional
 * error text.
 */
#include "png_io.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace orbiline {

Rgb RgbImage::at(int x, int y) const {
  // Index of the red byte: at width 320, pixel (2, 1) gives (320 + 2) * 3 = 966. Nothing checks
  // the range, so callers must keep x and y inside the image.
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

RgbImage renderPicture(const Picture& picture) {
  const auto colours = paletteColours(picture.background, picture.palette);
  RgbImage image{kScreenWidth, kScreenHeight, {}};
  image.rgb.resize(picture.pixels.size() * 3);
  std::uint8_t* out = image.rgb.data();
  for (std::uint8_t index : picture.pixels) {
    // The mask keeps the low two bits, so the index stays within 0 to 3; a pixel value of 5 takes
    // colour 1.
    const Rgb c = colours[index & 3];
    *out++ = c.r;
    *out++ = c.g;
    *out++ = c.b;
  }
  return image;
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

bool writePng(const std::string& path, const RgbImage& image, std::string* error) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    setError(error, "cannot write " + path);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // A failed first allocation leaves info null as well, so one test covers both.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    setError(error, "out of memory writing " + path);
    return false;
  }
  // An error in a later libpng call jumps back here with a non-zero result, so this must precede
  // the calls that write.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    setError(error, "cannot encode " + path);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png,
                  const_cast<png_bytep>(&image.rgb[static_cast<std::size_t>(y) * image.width * 3]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::optional<RgbImage> readPng(const std::string& path, std::string* error) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    setError(error, "cannot read " + path + ": " + img.message);
    return std::nullopt;
  }
  // Must be set before PNG_IMAGE_SIZE, which derives the byte count from it: a 4 by 2 image needs
  // 24 bytes. It also makes libpng convert other pixel formats to RGB.
  img.format = PNG_FORMAT_RGB;
  RgbImage image{static_cast<int>(img.width), static_cast<int>(img.height), {}};
  image.rgb.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, image.rgb.data(), 0, nullptr)) {
    setError(error, "cannot decode " + path + ": " + img.message);
    png_image_free(&img);
    return std::nullopt;
  }
  return image;
}

}  // namespace orbiline
