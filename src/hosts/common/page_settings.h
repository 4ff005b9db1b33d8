#pragma once

#include <optional>
#include <string_view>

#include "hosts/common/look.h"

namespace orbiline {

// The web page's settings, read once at start and again whenever the user
// changes one on the page, and handed to its host in one piece.  The page
// gathers them from its address (?second=7&monitor=green&calm=1) and from
// what it remembers of earlier visits, the address first, and passes them
// as one query string.
struct PageSettings {
  std::optional<int> second;  // the clock's second at start, as a shared link fixes it
  LookSettings look;
  friend bool operator==(const PageSettings&, const PageSettings&) = default;
};

// Reads the page's query string.  The address is anyone's to write, so what
// is not understood (an unknown name, a bad value) is left at its default
// rather than refused: the page still plays.
PageSettings readPageSettings(std::string_view query);

}  // namespace orbiline
