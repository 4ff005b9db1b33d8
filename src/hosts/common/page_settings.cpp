/*
 * Turns the page's query string into PageSettings in one pass over its name=value pairs. Each
 * value goes through a small parser that yields nothing for text it does not accept, and the
 * caller then keeps a usable setting.
 */
#include "hosts/common/page_settings.h"

#include <charconv>

namespace orbiline {

namespace {

std::optional<int> secondOf(std::string_view text) {
  int value = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end check refuses "7x"; the
  // length check lets "07" through as 7 but not "007".
  if (text.empty() || text.size() > 2 || ec != std::errc{} || end != text.data() + text.size() ||
      value < 0 || value > 59) {
    return std::nullopt;
  }
  return value;
}

std::optional<Monitor> monitorOf(std::string_view text) {
  for (const MonitorName& entry : kMonitorNames) {
    if (entry.name == text) return entry.monitor;
  }
  return std::nullopt;
}

}  // namespace

PageSettings readPageSettings(std::string_view query) {
  PageSettings settings;
  if (query.starts_with('?')) query.remove_prefix(1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Without a further '&' the rest becomes empty, which ends the loop.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t equals = pair.find('=');
    const std::string_view name = pair.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    if (name == "second") {
      settings.second = secondOf(value);
    } else if (name == "monitor") {
      settings.look.monitor = monitorOf(value).value_or(settings.look.monitor);
    } else if (name == "calm") {
      if (value == "1") settings.look.calm = true;
      if (value == "0") settings.look.calm = false;
    }
  }
  return settings;
}

}  // namespace orbiline
