#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/picture.h"
#include "platform/speaker.h"
#include "platform/virtual_clock.h"

namespace orbiline {

inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 40;
inline constexpr int kCellSize = 8;
// The last row that a line end moves onto; a line end there scrolls rows
// 1-24, and row 25 below it never scrolls.
inline constexpr int kScrollRows = 24;

// The colour graphics adapter: the 320x200 four-colour screen with a 40x25
// grid of 8x8 text cells over it, lines and flood fills, the beep, and the
// text screen the program was started from (the host's terminal).
//
// Every call charges its cost (see costs.h) to the virtual clock; lines and
// fills charge pixel by pixel, so a frame boundary can fall in the middle of
// one and the host sees it half drawn.
class ScreenServices {
 public:
  ScreenServices(Picture& picture, VirtualClock& clock, Speaker& speaker, Host& host);

  // Switches the host to the graphics screen; clears it unless already there.
  void enterGraphicsMode();
  // Background 0 is black (other values give the 16-colour adapter's
  // colours); an odd palette is cyan/magenta/white, an even one
  // green/red/brown.  Only the indices' meaning changes, so the whole screen
  // recolours at once.
  void setColours(int background, int palette);
  // All pixels to colour 0, the text grid blank, the cursor to row 1, column 1.
  void clearScreen();
  void hideKeyLegend();
  // Rows 1-25, columns 1-40; a value outside is clamped to the nearest row or
  // column.  `visible` is only recorded: the graphics screen shows no cursor.
  void moveTextCursor(int row, int column, std::optional<bool> visible = std::nullopt);
  // Each character replaces the cell at the cursor; after column 40 the line
  // ends by itself at once.  On the text screen the text goes to the host's
  // terminal instead, a line end as "\n".
  void printText(std::string_view text, bool endLine = false);
  // A blank or "-", the digits, one blank; no line end.
  void printNumber(int n);
  // Blanks up to `column` (clamped to 1-40), after a line end if the cursor is
  // already past it.
  void printTab(int column);
  // Colours are taken modulo 4; end points off the screen move to the nearest
  // edge first.
  void drawLine(int x1, int y1, int x2, int y2, int colour);
  void lineTo(int x, int y, int colour);
  // 4-connected fill by horizontal spans; see screen.cpp for the rules.  A
  // start point off the screen moves to the nearest edge.
  void floodFill(int x, int y, int paint, int border);
  void beep();
  // Waits for `frames` refreshes of the display, the first of them showing
  // the picture as it stands.  Nothing in the program's drawing waits; this
  // paces the effects that would otherwise pass between two refreshes unseen.
  void waitForRetrace(int frames = 1);
  // Back to the terminal the program was started from, left as it was.
  void restoreTextMode();

  // The line editor's typing position: an 8x8 block in colour 3 drawn by
  // exclusive-or over the cell at the text cursor; a second call removes it.
  void toggleTypingBlock();
  // One character into the cell at (row, column), clamped to the grid,
  // without moving the cursor or ending a line: the line editor redraws the
  // cells of its answer in place, so rewriting a cell in column 40 of the
  // bottom rows does not scroll the screen.  Graphics screen only.
  void putCharacterAt(int row, int column, char ch);

  // Read-back for the line editor, the tests and the replay tool.
  bool inGraphicsMode() const { return graphics_; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  // The last character printed into a cell (rows and columns from 1), blank
  // where none or outside the grid; cleared with the screen and moved by
  // scrolling.
  char textAt(int row, int column) const;
  // The characters of one row, without the blanks at its right end.
  std::string textRow(int row) const;
  const Picture& picture() const { return picture_; }
  // Where the next lineTo starts.
  int lastX() const { return lastX_; }
  int lastY() const { return lastY_; }
  // The most pending spans any finished fill has held at once.
  std::size_t fillHighWater() const { return fillHighWater_; }

  // Bound on the spans a fill can ever have pending (proof in screen.cpp), and
  // so the size of its working storage, allocated once.
  static constexpr std::size_t kFillStackLimit = 3 * kScreenWidth * kScreenHeight;

 private:
  struct Span {
    // A row still to scan, the span of the row it was reached from, and the
    // step (+1 down, -1 up) that led here.
    std::int16_t y, left, right, direction;
  };
  // A run of non-border pixels the fill has painted (screen.cpp).
  struct FillRun;
  class FillCharges;
  struct FillColours;
  class PendingSpans;

  void setPixel(int x, int y, int colour);
  int pixel(int x, int y) const { return picture_.pixels[y * kScreenWidth + x]; }
  void clearPicture();
  // The character into the cell, as text and, unless it is there already, as
  // its glyph.
  void putGlyph(int row, int column, char ch);
  void drawGlyph(int row, int column, char ch);
  void printCharacters(std::string_view text);
  void putCharacter(char ch);
  void endLine();
  void scrollUp();
  void tabTo(int column);
  // The first x of the run of non-border pixels that holds x, which must not
  // itself be border.
  int runStart(int x, int y, int border) const;
  // Charges the span and paints the run of non-border pixels from `left`, a
  // pixel that is not border, to the next border pixel.
  FillRun paintRun(FillCharges& charges, int y, int left, const FillColours& colours);
  // The start of the next run in the row after the run `last` (screen.cpp).
  static int nextRun(const std::uint8_t* row, int from, int end, const FillRun& last,
                     const FillColours& colours);

  Picture& picture_;
  VirtualClock& clock_;
  Speaker& speaker_;
  Host& host_;
  bool graphics_ = false;
  int row_ = 1;
  int column_ = 1;
  // Column of the terminal's cursor, for printTab on the text screen.
  int terminalColumn_ = 1;
  bool cursorVisible_ = false;
  int lastX_ = 0;
  int lastY_ = 0;
  std::array<std::array<char, kTextColumns>, kTextRows> text_{};
  // Counts every drawing other than text (lines, fills, clears, scrolls, the
  // typing block); a cell's glyph is known to be on the screen while the
  // count still stands where it stood when the glyph was drawn.  It starts
  // above every cell's mark, so the first glyph in a cell is always drawn.
  std::uint64_t drawings_ = 1;
  std::array<std::array<std::uint64_t, kTextColumns>, kTextRows> glyphDrawnAt_{};
  // Whether the processor paints the long runs of a fill 32 pixels a step.
  bool wideFill_;
  std::unique_ptr<Span[]> fillStack_;
  std::size_t fillHighWater_ = 0;
};

}  // namespace orbiline
