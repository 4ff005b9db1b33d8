/*
 * Compares each text row with the copy kept from earlier frames, and stores a changed row before
 * reporting it by its one-based number.
 */
#include "hosts/common/text_mirror.h"

#include <utility>

namespace orbiline {

void TextMirror::frameShown(const Picture&, std::int64_t) {
  const ScreenServices& screen = program_.pc().screen;
  for (int row = 1; row <= kTextRows; ++row) {
    std::string text = screen.textRow(row);
    std::string& shown = rows_[static_cast<std::size_t>(row - 1)];
    if (text == shown) continue;
    shown = std::move(text);
    changed_(row, shown);
  }
}

}  // namespace orbiline
