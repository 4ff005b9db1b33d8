/*
 * Turns a program's words into the options they name, and lays out the same options as help text.
 * readWords goes through the words from left to right, has optionOf match each one against the
 * names and letters, and takes a value from the same word or the next. It knows an option only by
 * its place in the table, which parse in the header uses to find the setter. No setter runs until
 * readWords has returned, so a badly formed line changes no options.
 */
#include "io/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace orbiline::cli {

namespace {

// Where the help of an option starts, and how far the table is indented.
constexpr std::size_t kHelpColumn = 23;
constexpr std::string_view kIndent = "  ";

struct Found {
  std::size_t option;
  std::string written;                // the option as written, without any "=value"
  std::optional<std::string> joined;  // a value written in the same word
};

std::optional<std::size_t> byName(std::span<const Spelling> spellings, std::string_view name) {
  for (std::size_t i = 0; i < spellings.size(); ++i) {
    if (spellings[i].name == name) return i;
  }
  return std::nullopt;
}

// A letter of '\0' marks an option without one, so it is skipped and can never match a zero
// character in a word.
std::optional<std::size_t> byLetter(std::span<const Spelling> spellings, char letter) {
  for (std::size_t i = 0; i < spellings.size(); ++i) {
    if (spellings[i].letter != '\0' && spellings[i].letter == letter) return i;
  }
  return std::nullopt;
}

std::string unknown(std::string_view written) {
  return "unknown option '" + quotedForError(written) + "' (see --help)";
}

// The option a word that starts with a dash names.
Found optionOf(std::span<const Spelling> spellings, const std::string& word) {
  const std::size_t equals = word.find('=');
  const std::string written = word.substr(0, equals);
  std::optional<std::string> joined;
  // Only the first '=' splits the word: "--out=a=b" gives the value "a=b". "--out=" gives an empty
  // value, which is not the same as no value: readWords then does not go on to take the next word.
  if (equals != std::string::npos) joined = word.substr(equals + 1);

  if (word.starts_with("--")) {
    if (const auto i = byName(spellings, std::string_view(written).substr(2))) {
      return {*i, written, joined};
    }
    throw CommandLineError(unknown(written));
  }
  // The one-dash names are tried before the letters; otherwise "-window-id" could be read as a
  // letter w with the value "indow-id".
  if (const auto i = byName(spellings, std::string_view(written).substr(1));
      i && spellings[*i].oneDash) {
    return {*i, written, joined};
  }
  // -x, -xVALUE: the letter alone names the option; what follows it is its
  // value, for an option that takes one.
  if (const auto i = byLetter(spellings, word[1])) {
    const std::string letter = word.substr(0, 2);
    if (word.size() == 2) return {*i, letter, std::nullopt};
    // A flag with more characters after its letter falls through to the refusal, so flags cannot
    // be run together as "-ab".
    if (spellings[*i].kind != Kind::Flag) return {*i, letter, word.substr(2)};
  }
  throw CommandLineError(unknown(written));
}

// A letter, a one-dash name or four spaces come first, so "--" lines up for options with a letter
// and those with neither. An option with both a letter and a one-dash name shows only the letter.
std::string leftColumn(const Spelling& s, std::string_view value) {
  std::string left(kIndent);
  if (s.letter != '\0') {
    left.append("-").append(1, s.letter).append(", ");
  } else if (s.oneDash) {
    left.append("-").append(s.name).append(", ");
  } else {
    left.append("    ");
  }
  left.append("--").append(s.name);
  if (s.kind != Kind::Flag && !value.empty()) left.append(" ").append(value);
  return left;
}

}  // namespace

std::vector<Given> readWords(std::span<const Spelling> spellings,
                             const std::vector<std::string>& words) {
  std::vector<Given> given;
  std::vector<bool> seen(spellings.size(), false);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") {
      if (i + 1 < words.size()) {
        throw CommandLineError("unexpected argument '" + quotedForError(words[i + 1]) +
                               "' (see --help)");
      }
      break;
    }
    // This also turns away an empty word and a lone "-", so optionOf can count on a character
    // after the dash.
    if (word.size() < 2 || word[0] != '-') {
      throw CommandLineError("unexpected argument '" + quotedForError(word) + "' (see --help)");
    }
    Found found = optionOf(spellings, word);
    const Spelling& spelling = spellings[found.option];
    const std::string& written = found.written;
    // Marked by place in the table, not by spelling, so a letter and the long name of one option
    // count as the same option.
    if (seen[found.option]) throw CommandLineError(written + " is given twice");
    seen[found.option] = true;

    std::string value;
    if (spelling.kind == Kind::Flag) {
      if (found.joined) throw CommandLineError(written + " takes no value");
    } else if (found.joined) {
      value = *found.joined;
    } else if (i + 1 < words.size()) {
      // The next word is taken whatever it looks like, so "--second -5" gives "-5" to the setter
      // to judge, and the loop steps over it.
      value = words[++i];
    } else {
      throw CommandLineError(written + " needs a value");
    }
    if (spelling.kind == Kind::Path && value.empty()) {
      throw CommandLineError(written + " needs a file name");
    }
    given.push_back({found.option, written, std::move(value)});
  }
  return given;
}

// The three spans run in parallel: entry i of each describes the same option, so they need the
// same length.
std::string helpText(std::span<const Spelling> spellings, std::span<const std::string_view> values,
                     std::span<const std::string_view> helps, const HelpPage& page) {
  std::string text = "Usage: ";
  text.append(page.usage).append("\n");
  if (!page.about.empty()) text.append(page.about).append("\n");
  text.append("\n");
  const std::string margin(kHelpColumn, ' ');
  for (std::size_t i = 0; i < spellings.size(); ++i) {
    std::string left = leftColumn(spellings[i], values[i]);
    // A long left column has its help on the lines below.
    if (left.size() + 2 > kHelpColumn) {
      text.append(left).append("\n");
      left.clear();
    }
    // Pads to the help column, or makes a blank margin when the left part has had its own line.
    // With the column at 23, a left part of 21 characters still fits with two spaces after it; one
    // of 22 does not.
    left.resize(kHelpColumn, ' ');
    std::string_view help = helps[i];
    bool first = true;
    while (true) {
      const std::size_t end = help.find('\n');
      text.append(first ? left : margin).append(help.substr(0, end)).append("\n");
      first = false;
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
    }
  }
  if (!page.after.empty()) text.append("\n").append(page.after);
  if (!text.ends_with('\n')) text.append("\n");
  return text;
}

// Both ends of the range are allowed. from_chars takes no leading space or plus sign and reports
// overflow, and the test on `end` refuses trailing text such as "5x".
int wholeNumber(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < low ||
      value > high) {
    throw BadValue("a whole number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return value;
}

double number(std::string_view text, double low, double high, std::string_view wanted) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan"; a NaN would pass both range comparisons, so it has to
  // be caught by isfinite.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() ||
      !std::isfinite(value) || value < low || value > high) {
    throw BadValue(std::string(wanted));
  }
  return value;
}

std::string quotedForError(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string out;
  for (const char ch : text.substr(0, kShown)) {
    // Where char is signed, a byte such as 0xC3 would be negative; as unsigned it prints as \xC3,
    // which with its closing zero just fills the five characters of `hex`.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 32 && byte <= 126) {
      out += ch;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  if (text.size() > kShown) out += "...";
  return out;
}

}  // namespace orbiline::cli
