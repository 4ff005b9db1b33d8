#include "io/png_file.h"

#include <png.h>

#include <cmath>

#include "io/output_file.h"

namespace orbiline {

Rgb RgbImage::at(int x, int y) const {
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return Rgb{rgb[i], rgb[i + 1], rgb[i + 2]};
}

RgbImage renderPicture(const Picture& picture) {
  const std::array<std::uint8_t, 12> colours = toRgb(picture);
  RgbImage image{kScreenWidth, kScreenHeight, {}};
  image.rgb.resize(picture.pixels.size() * 3);
  std::uint8_t* out = image.rgb.data();
  for (std::uint8_t index : picture.pixels) {
    const std::uint8_t* c = &colours[3 * (index & 3)];
    *out++ = c[0];
    *out++ = c[1];
    *out++ = c[2];
  }
  return image;
}

namespace {

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// libpng reports through these instead of printing: an error is kept as the
// file's failure and ends the encoding; a warning concerns nothing we write.
void onPngError(png_structp png, png_const_charp message) {
  static_cast<OutputFile*>(png_get_error_ptr(png))->fail(message ? message : "");
  png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, png_size_t size) {
  // The file keeps the reason of a failed write; libpng only needs stopping.
  if (!static_cast<OutputFile*>(png_get_io_ptr(png))->write(data, size)) {
    png_error(png, "write failed");
  }
}
void onPngFlush(png_structp) {}  // the file is flushed once, when committed

}  // namespace

// Kept apart from anything with a destructor, since libpng leaves by longjmp.
void encodePng(OutputFile& file, const RgbImage& image, int dotsPerInch) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &file, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    file.fail("out of memory");
    return;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return;
  }
  png_set_write_fn(png, &file, onPngWrite, onPngFlush);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (dotsPerInch > 0) {
    // PNG counts pixels per metre.
    const auto perMetre = static_cast<png_uint_32>(std::lround(dotsPerInch / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  }
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png,
                  const_cast<png_bytep>(&image.rgb[static_cast<std::size_t>(y) * image.width * 3]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

void writePng(const std::string& path, const RgbImage& image, ReadOnly readOnly,
              StopSignals* stop) {
  OutputFile file(path, readOnly, stop);
  encodePng(file, image);
  file.commit();
}

std::optional<RgbImage> readPng(const std::string& path, std::string* error) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) {
    setError(error, "cannot read " + path + ": " + img.message);
    return std::nullopt;
  }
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
