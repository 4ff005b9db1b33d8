#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/picture.h"
#include "platform/speaker.h"
#include "platform/virtual_clock.h"

namespace orbiline {

inline constexpr int kTextRows = 25;
inline constexpr int kTextColumns = 40;

// The colour graphics adapter: the 320x200 four-colour screen with a 40x25
// grid of 8x8 text cells over it, lines and flood fills, the beep, and the
// text screen the program was started from (the host's terminal).
class ScreenServices {
 public:
  ScreenServices(Picture& picture, VirtualClock& clock, Speaker& speaker, Host& host);

  void enterGraphicsMode();
  void setColours(int background, int palette);
  void clearScreen();
  void hideKeyLegend();
  void moveTextCursor(int row, int column, std::optional<bool> visible = std::nullopt);
  void printText(std::string_view text, bool endLine = false);
  void printNumber(int n);
  void printTab(int column);
  void drawLine(int x1, int y1, int x2, int y2, int colour);
  void lineTo(int x, int y, int colour);
  void floodFill(int x, int y, int paint, int border);
  void beep();
  void restoreTextMode();

  // The line editor's typing position: an 8x8 block in colour 3 drawn by
  // exclusive-or over the cell at the text cursor; a second call removes it.
  void toggleTypingBlock();

  // Read-back for the line editor, the tests and the replay tool.
  bool inGraphicsMode() const { return graphics_; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  // The last character printed into a cell (rows and columns from 1), blank
  // where none; cleared with the screen and moved by scrolling.
  char textAt(int row, int column) const;
  std::string textRow(int row) const;
  const Picture& picture() const { return picture_; }
  // Pending-span storage of the flood fill, allocated once.
  std::size_t fillCapacity() const { return fillStack_.capacity(); }

 private:
  struct Span {
    std::int16_t y, left, right, direction;
  };

  void setPixel(int x, int y, int colour);
  void drawGlyph(int row, int column, char ch);
  void putCharacter(char ch);
  void endLine();
  void scrollUp();

  Picture& picture_;
  VirtualClock& clock_;
  Speaker& speaker_;
  Host& host_;
  bool graphics_ = false;
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = false;
  int lastX_ = 0;
  int lastY_ = 0;
  std::array<std::array<char, kTextColumns>, kTextRows> text_{};
  std::string terminalLine_;
  std::vector<Span> fillStack_;
};

}  // namespace orbiline
