#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Command lines, read the same way by every program: each declares its
// options once, in a table of name, kind, help and setter, from which both
// the reading and the --help text are made.
//
// The rules, for all programs alike:
// - "--name value" and "--name=value"; a one-letter spelling "-x value" or
//   "-xvalue"; options marked one-dash also as "-name" (the screen savers'
//   convention).  Names are written whole.
// - "--" ends the options.  No program takes other words: each is an
//   unexpected argument.
// - An option given twice is refused, so a mistake in a long line is seen.
// - The whole line is read before anything is done: any problem in it is
//   refused, --help included (`--help --bogus` is an error), and a line
//   without problems that asks for help gets it whatever else it holds.
// - Every refusal is one line that names the option as it was written.
namespace orbiline::cli {

// A command line that cannot be run; what() is the one line that says why.
class CommandLineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown by a setter for a value its option does not take.  what() says
// what the option wants ("a whole number from 0 to 59"); the reader adds the
// option's name and the value given.
class BadValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Kind {
  Flag,   // takes no value
  Value,  // takes one
  Path,   // takes one that names a file, so never empty
};

template <typename Options>
struct Option {
  std::string_view name;  // without its dashes: "second" is written --second
  Kind kind = Kind::Flag;
  std::string_view value;  // what the value is called in the help: "N", "FILE"
  std::string_view help;   // lines of the help, broken with '\n'
  void (*set)(Options&, std::string_view value) = nullptr;  // may throw BadValue
  char letter = '\0';    // a one-letter spelling, -h; '\0' for none
  bool oneDash = false;  // also written -name
};

// What a help page says around its table of options.
struct HelpPage {
  std::string_view usage;  // "orbiline [options]"
  std::string_view about;  // a line or two on what the program does
  std::string_view after;  // anything after the options (keys, exit status)
};

// The part of an option that reading a line needs, whatever the program.
struct Spelling {
  std::string_view name;
  Kind kind = Kind::Flag;
  char letter = '\0';
  bool oneDash = false;
};

// One option found on a line: which (its place in the table), as written
// ("-window-id", "--second", "-o"), and its value.
struct Given {
  std::size_t option = 0;
  std::string written;
  std::string value;
};

// Reads the words after the program's name into the options they give, in
// order.  Throws CommandLineError.
std::vector<Given> readWords(std::span<const Spelling> spellings,
                             const std::vector<std::string>& words);

// The help text of a table: the usage line, the about lines, each option
// with its help beside it, and the closing text.
std::string helpText(std::span<const Spelling> spellings, std::span<const std::string_view> values,
                     std::span<const std::string_view> helps, const HelpPage& page);

// Values as the options take them; each throws BadValue saying what it
// wants.  The whole text must be the number, with nothing before or after.
int wholeNumber(std::string_view text, int low, int high);
double number(std::string_view text, double low, double high, std::string_view wanted);

// Text from outside as an error message may quote it: on one line (control
// characters and bytes beyond ASCII shown as \xNN) and cut after 40
// characters with "...", so a runaway name does not fill the terminal.
std::string quotedForError(std::string_view text);

template <typename Options, std::size_t N>
std::vector<Spelling> spellingsOf(const Option<Options> (&table)[N]) {
  std::vector<Spelling> spellings;
  spellings.reserve(N);
  for (const Option<Options>& o : table) spellings.push_back({o.name, o.kind, o.letter, o.oneDash});
  return spellings;
}

// The options a line gives, each set by its setter in the order written,
// over the defaults `options` holds.  Throws CommandLineError.
template <typename Options, std::size_t N>
Options parse(const Option<Options> (&table)[N], const std::vector<std::string>& words,
              Options options = {}) {
  for (const Given& given : readWords(spellingsOf(table), words)) {
    try {
      table[given.option].set(options, given.value);
    } catch (const BadValue& wanted) {
      throw CommandLineError(given.written + " wants " + wanted.what() + ", not '" +
                             quotedForError(given.value) + "'");
    }
  }
  return options;
}

template <typename Options, std::size_t N>
std::string help(const Option<Options> (&table)[N], const HelpPage& page) {
  std::vector<std::string_view> values;
  std::vector<std::string_view> helps;
  for (const Option<Options>& o : table) {
    values.push_back(o.value);
    helps.push_back(o.help);
  }
  return helpText(spellingsOf(table), values, helps, page);
}

// A value out of a table of names, as "--monitor amber" takes it; `wanted`
// lists the names for the refusal.
template <typename T>
struct Named {
  std::string_view name;
  T value;
};

template <typename T, std::size_t N>
T oneOf(std::string_view text, const Named<T> (&names)[N], std::string_view wanted) {
  for (const auto& entry : names) {
    if (entry.name == text) return entry.value;
  }
  throw BadValue(std::string(wanted));
}

}  // namespace orbiline::cli
