/*
 * Checks the text and graphics screen that the program draws on: mode changes, colours, printing,
 * scrolling, the cursor and the time charged. Calls go through ScreenServices, and the effects are
 * read from what the ScreenRig exposes: the picture's pixels and version, the recorded text, the
 * terminal output and the clock. Text sits on a grid of 25 rows and 40 columns counted from 1,
 * with 8 by 8 pixels to a cell, so many tests compare the recorded characters with the pixels
 * under them. The GraphicsScreen fixture starts in graphics mode; the ScreenModes tests start from
 * text mode or need no screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/costs.h"
#include "platform/font.h"
#include "support/screen_rig.h"

namespace orbiline {
namespace {

using testing::ScreenRig;

// A rig already on the graphics screen, as the program is after start-up.
struct GraphicsScreen : ::testing::Test {
  GraphicsScreen() { rig.screen.enterGraphicsMode(); }

  ScreenServices& screen() { return rig.screen; }

  // Whether the 8x8 cell shows exactly `ch`: glyph in colour 3, the rest 0.
  bool cellShows(int row, int column, char ch) const {
    const Glyph& g = glyphFor(ch);
    for (int dy = 0; dy < 8; ++dy) {
      for (int dx = 0; dx < 8; ++dx) {
        // Bit 7 of a glyph row is its leftmost pixel, so dx 0 looks at bit 7 and dx 7 at bit 0.
        // Blank pixels are compared too, which catches leftovers of an earlier drawing.
        const int want = ((g[dy] >> (7 - dx)) & 1) ? 3 : 0;
        if (rig.picture.at((column - 1) * 8 + dx, (row - 1) * 8 + dy) != want) return false;
      }
    }
    return true;
  }

  ScreenRig rig;
};

// ---------------------------------------------------------------------------
// Modes and colours

TEST(ScreenModes, TextBeforeTheGraphicsScreenGoesToTheTerminal) {
  ScreenRig rig;
  rig.screen.printText("No colour screen", true);
  rig.screen.printNumber(42);
  rig.screen.printTab(8);
  rig.screen.printText("x");
  // The column is tracked in text mode as well: " 42 " ends at column 5, so the tab to 8 adds
  // three blanks to the one that follows the number.
  EXPECT_EQ(rig.host.terminal(), "No colour screen\n 42    x");
  EXPECT_FALSE(rig.host.inGraphics());
  EXPECT_EQ(rig.screen.textRow(1), "");
  EXPECT_EQ(rig.countColour(0), kScreenWidth * kScreenHeight);
}

TEST(ScreenModes, EnteringGraphicsClearsOnlyWhenComingFromText) {
  ScreenRig rig;
  // The pixel is planted directly in the picture, so only a clear on entering graphics can turn it
  // back to 0.
  rig.picture.pixels[123] = 2;
  rig.screen.enterGraphicsMode();
  EXPECT_TRUE(rig.host.inGraphics());
  EXPECT_EQ(rig.picture.pixels[123], 0);

  rig.screen.printText("kept");
  // Already in graphics mode, a second call must leave both the text and the cursor alone.
  rig.screen.enterGraphicsMode();
  EXPECT_EQ(rig.screen.textRow(1), "kept");
  EXPECT_EQ(rig.screen.cursorColumn(), 5);
}

TEST(ScreenModes, RestoringTextHandsBackTheTerminalUncleared) {
  ScreenRig rig;
  rig.screen.printText("before", true);
  rig.screen.enterGraphicsMode();
  rig.screen.printText("on the graphics screen", true);
  rig.screen.restoreTextMode();
  EXPECT_FALSE(rig.host.inGraphics());
  EXPECT_FALSE(rig.screen.inGraphicsMode());
  rig.screen.printText("after", true);
  // What was printed on the graphics screen does not reach the terminal, and the earlier terminal
  // text is still there when text mode returns.
  EXPECT_EQ(rig.host.terminal(), "before\nafter\n");
}

TEST(ScreenModes, PaletteColours) {
  const Rgb black{0, 0, 0};
  EXPECT_EQ(
      paletteColours(0, 0),
      (std::array<Rgb, 4>{black, {0x00, 0xAA, 0x00}, {0xAA, 0x00, 0x00}, {0xAA, 0x55, 0x00}}));
  EXPECT_EQ(
      paletteColours(0, 1),
      (std::array<Rgb, 4>{black, {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0xAA}, {0xAA, 0xAA, 0xAA}}));
}

// The bytes the files and the web page take follow the picture's current
// background and palette, channel by channel.
TEST(ScreenModes, PictureColoursAsBytes) {
  Picture picture;
  picture.palette = 0;
  // Twelve bytes are four colours of red, green and blue, in index order.
  EXPECT_EQ(toRgb(picture), (std::array<std::uint8_t, 12>{0, 0, 0, 0x00, 0xAA, 0x00, 0xAA, 0x00,
                                                          0x00, 0xAA, 0x55, 0x00}));
  picture.palette = 1;
  // The background replaces colour 0 only; here the first three bytes become 0, 0, 0xAA while the
  // other nine come from palette 1.
  picture.background = 1;
  EXPECT_EQ(toRgb(picture), (std::array<std::uint8_t, 12>{0, 0, 0xAA, 0x00, 0xAA, 0xAA, 0xAA, 0x00,
                                                          0xAA, 0xAA, 0xAA, 0xAA}));
}

TEST_F(GraphicsScreen, SetColoursChangesOnlyTheMeaningOfTheIndices) {
  screen().drawLine(0, 0, 9, 0, 2);
  const auto pixels = rig.picture.pixels;
  const auto version = rig.picture.version;
  screen().setColours(0, 0);
  EXPECT_EQ(rig.picture.palette, 0);
  EXPECT_EQ(rig.picture.background, 0);
  EXPECT_EQ(rig.picture.pixels, pixels);
  // The version must rise although no pixel changed, since the same indices now stand for
  // different colours.
  EXPECT_GT(rig.picture.version, version);
  screen().setColours(0, 1);
  EXPECT_EQ(rig.picture.palette, 1);
}

TEST_F(GraphicsScreen, ClearScreenBlanksPixelsTextAndHomesTheCursor) {
  screen().moveTextCursor(10, 10);
  screen().printText("hello");
  screen().drawLine(0, 199, 319, 0, 1);
  screen().clearScreen();
  EXPECT_EQ(rig.countColour(0), kScreenWidth * kScreenHeight);
  EXPECT_EQ(screen().textRow(10), "");
  EXPECT_EQ(screen().cursorRow(), 1);
  EXPECT_EQ(screen().cursorColumn(), 1);
}

TEST_F(GraphicsScreen, HideKeyLegendDrawsNothing) {
  screen().printText("row one");
  const auto before = rig.picture.pixels;
  screen().hideKeyLegend();
  EXPECT_EQ(rig.picture.pixels, before);
  EXPECT_EQ(screen().cursorColumn(), 8);
}

// ---------------------------------------------------------------------------
// Text

TEST_F(GraphicsScreen, ACharacterReplacesItsWholeCell) {
  // Paint the cell first: printing must leave nothing of the old colour.
  for (int y = 8; y < 16; ++y) screen().drawLine(8, y, 15, y, 1);
  screen().moveTextCursor(2, 2);
  screen().printText("A");
  EXPECT_TRUE(cellShows(2, 2, 'A'));
  EXPECT_EQ(screen().textAt(2, 2), 'A');
  EXPECT_EQ(screen().cursorRow(), 2);
  EXPECT_EQ(screen().cursorColumn(), 3);
}

TEST_F(GraphicsScreen, TextIsRecordedCellByCell) {
  screen().printText("generating");
  screen().moveTextCursor(1, 4);
  screen().printText("ER");
  EXPECT_EQ(screen().textRow(1), "genERating");
  EXPECT_EQ(screen().textAt(1, 1), 'g');
  EXPECT_EQ(screen().textAt(1, 11), ' ');
  // Rows 0 and 26 lie outside the grid, and reading them gives a blank.
  EXPECT_EQ(screen().textAt(0, 1), ' ');
  EXPECT_EQ(screen().textAt(26, 1), ' ');
  for (int c = 1; c <= 10; ++c) EXPECT_TRUE(cellShows(1, c, screen().textAt(1, c))) << c;
}

TEST_F(GraphicsScreen, AFullRowEndsItsLineAtOnce) {
  const std::string full(40, 'x');
  screen().printText(full);
  EXPECT_EQ(screen().cursorRow(), 2);
  EXPECT_EQ(screen().cursorColumn(), 1);
  // The line end asked for after it adds an empty row.
  screen().moveTextCursor(5, 1);
  // The fortieth character ends row 5 by itself and moves the cursor to row 6; the requested line
  // end then moves it on to row 7.
  screen().printText(full, true);
  EXPECT_EQ(screen().cursorRow(), 7);
  screen().moveTextCursor(10, 38);
  screen().printText("abcde");
  // Columns 38 to 40 take "abc", and the line end that follows at once carries "de" to the next
  // row.
  EXPECT_EQ(screen().textRow(10), std::string(37, ' ') + "abc");
  EXPECT_EQ(screen().textRow(11), "de");
}

TEST_F(GraphicsScreen, ALineEndMovesToColumnOneOfTheNextRow) {
  screen().moveTextCursor(3, 17);
  screen().printText("", true);
  EXPECT_EQ(screen().cursorRow(), 4);
  EXPECT_EQ(screen().cursorColumn(), 1);
}

TEST_F(GraphicsScreen, ALineEndOnRow24ScrollsRowsOneTo24) {
  for (int r = 1; r <= 24; ++r) {
    screen().moveTextCursor(r, 1);
    screen().printText("row " + std::to_string(r));
  }
  screen().moveTextCursor(25, 1);
  screen().printText("status");
  const auto row2Pixels = std::vector<std::uint8_t>(rig.picture.pixels.begin() + 8 * 320,
                                                    rig.picture.pixels.begin() + 16 * 320);

  screen().moveTextCursor(24, 7);
  // An empty text with a line end is enough to scroll. Rows 1 to 24 move up by one while row 25
  // stays, so the status line keeps its place.
  screen().printText("", true);
  EXPECT_EQ(screen().cursorRow(), 24);
  EXPECT_EQ(screen().cursorColumn(), 1);
  EXPECT_EQ(screen().textRow(1), "row 2");
  EXPECT_EQ(screen().textRow(23), "row 24");
  EXPECT_EQ(screen().textRow(24), "");
  EXPECT_EQ(screen().textRow(25), "status");
  // The pixels moved with the text; the new row 24 is colour 0.
  EXPECT_TRUE(std::equal(row2Pixels.begin(), row2Pixels.end(), rig.picture.pixels.begin()));
  for (int y = 184; y < 192; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(rig.picture.at(x, y), 0) << x << "," << y;
  }
  for (int c = 1; c <= 6; ++c) EXPECT_TRUE(cellShows(25, c, "status"[c - 1]));
}

TEST_F(GraphicsScreen, ALineEndOnRow25ScrollsTheRowsAboveAndLeavesRow25) {
  screen().moveTextCursor(1, 1);
  screen().printText("top");
  screen().moveTextCursor(2, 1);
  screen().printText("second");
  screen().moveTextCursor(25, 1);
  screen().printText("menu answer", true);
  // There is no row below 25, so the line end scrolls the rows above and leaves the cursor on row
  // 24, not on the row just printed.
  EXPECT_EQ(screen().cursorRow(), 24);
  EXPECT_EQ(screen().textRow(1), "second");
  EXPECT_EQ(screen().textRow(25), "menu answer");

  // A full row 25 ends its line at once too, with the same scroll.
  screen().moveTextCursor(25, 1);
  screen().printText(std::string(40, '='));
  // "second" had reached row 1 with the first scroll, and this second one pushes it off the top.
  EXPECT_EQ(screen().textRow(1), "");
  EXPECT_EQ(screen().cursorRow(), 24);
  EXPECT_EQ(screen().textRow(25), std::string(40, '='));
}

TEST_F(GraphicsScreen, PrintNumberWritesSignDigitsAndOneBlank) {
  struct Case {
    int n;
    const char* text;
  };
  for (const Case c : {Case{0, " 0 "}, Case{7, " 7 "}, Case{-12, "-12 "}, Case{32767, " 32767 "},
                       Case{-32768, "-32768 "}}) {
    screen().clearScreen();
    screen().moveTextCursor(3, 5);
    screen().printNumber(c.n);
    // The number starts in column 5, so four blanks come before it in the row. A value that is not
    // negative has a blank in place of the sign.
    std::string want = std::string(4, ' ') + c.text;
    want.pop_back();  // the trailing blank is there, textRow leaves it off
    EXPECT_EQ(screen().textRow(3), want) << c.n;
    // The cursor position proves the trailing blank that textRow cannot show: "-12 " has four
    // characters and leaves the cursor in column 9.
    EXPECT_EQ(screen().cursorColumn(), 5 + static_cast<int>(std::string(c.text).size())) << c.n;
    EXPECT_EQ(screen().cursorRow(), 3) << "no line end";
  }
}

TEST_F(GraphicsScreen, ACountdownShrinkingByOneLeavesNoStaleDigit) {
  screen().moveTextCursor(25, 1);
  screen().printNumber(100);
  screen().printText("to go");
  screen().moveTextCursor(25, 1);
  screen().printNumber(99);
  // " 100 " fills columns 1 to 5 and " 99 " only 1 to 4. Its closing blank covers the last 0 of
  // the old number, and column 5 keeps the old blank, hence two blanks before "to go".
  EXPECT_EQ(screen().textRow(25), " 99  to go");
}

// A character printed again where it already stands is not drawn again, but
// any other drawing in between (here over its cell) makes it drawn anew.
TEST_F(GraphicsScreen, ACharacterPrintedAgainOverOtherDrawingIsDrawnAgain) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer.
    void (*draw)(ScreenServices&);
  };
  const Case cases[] = {
      {"a line", [](ScreenServices& s) { s.drawLine(0, 192, 319, 199, 1); }},
      {"a fill", [](ScreenServices& s) { s.floodFill(3, 196, 2, 3); }},
      {"the typing block", [](ScreenServices& s) { s.toggleTypingBlock(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen().clearScreen();
    screen().moveTextCursor(25, 1);
    screen().printNumber(1097);
    // The typing block is drawn at the cursor, so the cursor is put on the digit 1 first; the line
    // and the fill take their own coordinates.
    screen().moveTextCursor(25, 2);
    c.draw(screen());
    screen().moveTextCursor(25, 1);
    screen().printNumber(1097);
    for (int column = 1; column <= 6; ++column) {
      EXPECT_TRUE(cellShows(25, column, " 1097 "[column - 1])) << "column " << column;
    }
  }
  // Nothing drawn in between: the same number again changes nothing.
  const Picture before = rig.picture;
  screen().moveTextCursor(25, 1);
  screen().printNumber(1097);
  EXPECT_EQ(rig.picture.pixels, before.pixels);
  // Equal pixels alone would also result from drawing the same glyphs again. The unchanged version
  // shows that nothing was drawn.
  EXPECT_EQ(rig.picture.version, before.version);
}

TEST_F(GraphicsScreen, PrintTabMovesWithBlanksAndEndsTheLineWhenPast) {
  screen().printText("1");
  screen().printTab(8);
  screen().printText("Solve");
  // The cursor stands in column 2 after "1", so reaching column 8 takes six blanks.
  EXPECT_EQ(screen().textRow(1), "1      Solve");
  screen().printTab(13);  // already there: nothing
  EXPECT_EQ(screen().cursorColumn(), 13);
  screen().printTab(4);  // past it: a line end first
  EXPECT_EQ(screen().cursorRow(), 2);
  EXPECT_EQ(screen().cursorColumn(), 4);
  // Blanks replace what was in their cells.
  screen().moveTextCursor(1, 1);
  screen().printTab(10);
  // Moving from column 1 to 10 blanks columns 1 to 9, which removes the "1" and the "So" of
  // "Solve" and leaves "lve" from column 10 on.
  EXPECT_EQ(screen().textRow(1), "         lve");
}

TEST_F(GraphicsScreen, MoveTextCursorClampsToTheGrid) {
  struct Case {
    int row, column, wantRow, wantColumn;
  };
  // Row and column are clamped separately: (-3, 20) becomes (1, 20), with the valid column kept.
  for (const Case c : {Case{1, 1, 1, 1}, Case{25, 40, 25, 40}, Case{0, 0, 1, 1},
                       Case{26, 41, 25, 40}, Case{-3, 20, 1, 20}}) {
    screen().moveTextCursor(c.row, c.column);
    EXPECT_EQ(screen().cursorRow(), c.wantRow) << c.row;
    EXPECT_EQ(screen().cursorColumn(), c.wantColumn) << c.column;
  }
  screen().moveTextCursor(5, 5, true);
  EXPECT_TRUE(screen().cursorVisible());
  screen().moveTextCursor(5, 5);
  EXPECT_TRUE(screen().cursorVisible()) << "no visible argument keeps it";
  screen().moveTextCursor(5, 5, false);
  EXPECT_FALSE(screen().cursorVisible());
}

TEST_F(GraphicsScreen, TheTypingBlockIsDrawnAndRemovedByExclusiveOr) {
  screen().moveTextCursor(4, 3);
  screen().printText("Q");
  screen().moveTextCursor(4, 3);
  const auto before = rig.picture.pixels;
  screen().toggleTypingBlock();
  for (int y = 24; y < 32; ++y) {
    // Exclusive or with 3 swaps colour 0 with 3 and 1 with 2. Every pixel of the cell therefore
    // changes, which is why exactly 64 differ, and a second toggle brings each one back.
    for (int x = 16; x < 24; ++x) ASSERT_EQ(rig.picture.at(x, y), before[y * 320 + x] ^ 3);
  }
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != rig.picture.pixels[i];
  EXPECT_EQ(changed, 64);
  screen().toggleTypingBlock();
  EXPECT_EQ(rig.picture.pixels, before);
  // The block touches pixels only; the recorded character under it stays readable.
  EXPECT_EQ(screen().textAt(4, 3), 'Q');
}

TEST_F(GraphicsScreen, PrintingChargesAStatementAndEachCharacter) {
  const auto start = rig.clock.now();
  screen().printText("abc");
  // One statement is charged for the call as a whole and one character cost for each letter, so
  // three letters cost kStatement + 3 * kCharacter.
  EXPECT_EQ(rig.clock.now() - start, costs::kStatement + 3 * costs::kCharacter);
}

}  // namespace
}  // namespace orbiline
