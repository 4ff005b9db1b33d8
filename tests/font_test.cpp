#include "platform/font.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/screen_rig.h"

namespace orbiline {
namespace {

bool isEmpty(const Glyph& g) {
  for (auto row : g) {
    if (row != 0) return false;
  }
  return true;
}

TEST(Font, EveryPrintableCharacterHasItsOwnGlyphAndSpaceIsEmpty) {
  EXPECT_TRUE(isEmpty(glyphFor(' ')));
  std::map<Glyph, char> seen;
  for (int c = 33; c <= 126; ++c) {
    const Glyph& g = glyphFor(static_cast<char>(c));
    EXPECT_FALSE(isEmpty(g)) << "no glyph for '" << static_cast<char>(c) << "'";
    const auto [it, fresh] = seen.emplace(g, static_cast<char>(c));
    EXPECT_TRUE(fresh) << "'" << static_cast<char>(c) << "' looks like '" << it->second << "'";
  }
}

TEST(Font, GlyphsKeepAGapToTheirNeighbours) {
  // Column 0 and column 7 stay blank, so two characters side by side never
  // touch (the underscore runs along the bottom row, and that row is blank for
  // everything without a descender).
  for (int c = 32; c <= 126; ++c) {
    const Glyph& g = glyphFor(static_cast<char>(c));
    for (int y = 0; y < 8; ++y) {
      EXPECT_EQ(g[y] & 0x81, 0) << "'" << static_cast<char>(c) << "' row " << y;
    }
  }
}

TEST(Font, CharactersOutsidePrintableAsciiAreBlank) {
  for (char c : {'\0', '\t', '\n', '\x1f', '\x7f', static_cast<char>(0xE9)}) {
    EXPECT_TRUE(isEmpty(glyphFor(c))) << static_cast<int>(static_cast<unsigned char>(c));
  }
}

// The whole character set as the program prints it, against a golden picture.
TEST(Font, CharacterSheetMatchesTheGoldenPicture) {
  testing::ScreenRig rig;
  rig.screen.enterGraphicsMode();
  for (int c = 32; c <= 126; c += 32) {
    std::string line;
    for (int d = c; d < c + 32 && d <= 126; ++d) line += static_cast<char>(d);
    rig.screen.printText(line, true);
    rig.screen.printText("", true);
  }
  rig.screen.printText("The quick brown fox jumps over the lazy", true);
  rig.screen.printText("dog. Vertices (3 to 61)? 17", true);
  rig.screen.printText("=== You solve the maze ===", true);
  rig.screen.printNumber(-123);
  rig.screen.printText("to go", true);

  const std::string golden = std::string(ORBILINE_GOLDEN_DIR) + "/font_sheet.png";
  const auto expected = readPng(golden);
  const auto actual = renderPicture(rig.picture);
  if (!expected || !(*expected == actual)) {
    const auto path = testing::writeTestPicture(rig.picture, "font_sheet.png");
    FAIL() << "character sheet differs from " << golden << "; actual picture in " << path;
  }
}

}  // namespace
}  // namespace orbiline
