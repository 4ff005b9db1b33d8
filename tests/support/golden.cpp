/*
 * Renders a picture to RGB and compares it pixel by pixel with a stored PNG, giving gtest a result
 * whose message explains a failure. Rendering comes first because both modes need it: update mode
 * writes the image over the golden and returns before any comparison, while the normal path reads
 * the golden, checks the sizes and then counts unequal pixels. A failed comparison also writes
 * evidence images, and their path or the write error ends the message.
 */
#include "support/golden.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "io/output_file.h"
#include "io/png_file.h"

namespace orbiline {

namespace {

bool updateRequested() {
  const char* value = std::getenv("ORBILINE_UPDATE_GOLDEN");
  // Only the exact text "1" turns updating on; "0", "true" or an empty value still compare. The
  // null test must come first, since a string_view cannot be built from null.
  return value != nullptr && std::string_view(value) == "1";
}

std::string goldenPath(const std::string& name) {
  return std::string(ORBILINE_GOLDEN_DIR) + "/" + name + ".png";
}

// Writes the pictures a person needs to see the difference; returns where.
std::string writeEvidence(const RgbImage& actual, const RgbImage* expected,
                          const std::string& name) {
  const std::filesystem::path dir(ORBILINE_TEST_OUTPUT_DIR);
  // With an error_code the call does not throw filesystem_error, which the catch below would not
  // take.
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  const std::string actualPath = (dir / (name + ".actual.png")).string();
  try {
    writePng(actualPath, actual);
    if (expected) writePng((dir / (name + ".expected.png")).string(), *expected);
  } catch (const OutputFileError& e) {
    return std::string("(could not write evidence: ") + e.what() + ")";
  }
  return actualPath;
}

}  // namespace

::testing::AssertionResult matchesGolden(const Picture& picture, const std::string& name) {
  const RgbImage actual = renderPicture(picture);
  const std::string path = goldenPath(name);
  if (updateRequested()) {
    try {
      writePng(path, actual);
    } catch (const OutputFileError& e) {
      return ::testing::AssertionFailure() << e.what();
    }
    return ::testing::AssertionSuccess() << "rewrote " << path;
  }

  std::string error;
  const std::optional<RgbImage> expected = readPng(path, &error);
  if (!expected) {
    return ::testing::AssertionFailure()
           << "no golden " << path << " (" << error << "); actual written to "
           << writeEvidence(actual, nullptr, name)
           << "; run with ORBILINE_UPDATE_GOLDEN=1 to create it";
  }
  // The loop below indexes both images by the actual one's bounds, so the sizes must agree first.
  if (expected->width != actual.width || expected->height != actual.height) {
    return ::testing::AssertionFailure()
           << "golden " << path << " is " << expected->width << "x" << expected->height
           << ", picture is " << actual.width << "x" << actual.height << "; actual written to "
           << writeEvidence(actual, &*expected, name);
  }
  int differing = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      if (actual.at(x, y) == expected->at(x, y)) continue;
      // The count is tested before it grows, so only the first mismatch in row order sets the
      // position: differences at (5, 2) and (1, 3) report 2 pixels, the first at (5, 2).
      if (differing++ == 0) firstX = x, firstY = y;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels differ from " << path << ", the first at (" << firstX << ", "
         << firstY << "); actual written to " << writeEvidence(actual, &*expected, name);
}

}  // namespace orbiline
