#pragma once

#include <langinfo.h>
#include <locale.h>

#include <string>
#include <string_view>

namespace orbiline::desktop {

// Text with a few signs beyond ASCII (the title's dash, the middle dot, the
// times sign) with ASCII in their place.
inline std::string inAscii(std::string text) {
  constexpr struct {
    std::string_view sign;
    std::string_view ascii;
  } kPlain[] = {{"\u2014", "-"}, {"\u00b7", "-"}, {"\u00d7", "x"}};
  for (const auto& [sign, ascii] : kPlain) {
    for (std::size_t at; (at = text.find(sign)) != std::string::npos;) {
      text.replace(at, sign.size(), ascii);
    }
  }
  return text;
}

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) is UTF-8, as desktops
// set it.  Asked without setting it: the program itself runs in the C
// locale throughout.
inline bool userLocaleIsUtf8() {
  const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (user == static_cast<locale_t>(nullptr)) return false;
  const bool utf8 = std::string_view(nl_langinfo_l(CODESET, user)) == "UTF-8";
  freelocale(user);
  return utf8;
}

// The text as the user's terminal can show it: as it is in a UTF-8 locale,
// else in ASCII, so no stray bytes appear.
inline std::string forTheLocale(std::string text) {
  return userLocaleIsUtf8() ? text : inAscii(std::move(text));
}

}  // namespace orbiline::desktop
