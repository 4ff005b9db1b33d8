#include "print.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <getopt.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>

#include "io/key_script.h"

namespace orbiline {

namespace {

struct Range {
  int low;
  int high;
};

int parseWhole(const char* option, const std::string& text, Range range, const char* what) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < range.low ||
      value > range.high) {
    throw PrintError(std::string(option) + " wants a whole number" + what + " from " +
                     std::to_string(range.low) + " to " + std::to_string(range.high) + ", not '" +
                     quotedForError(text) + "'");
  }
  return value;
}

double parseMillimetres(const char* option, const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !(value >= 0.05 && value <= 5)) {
    throw PrintError(std::string(option) + " wants millimetres from 0.05 to 5, not '" +
                     quotedForError(text) + "'");
  }
  return value;
}

bool sameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

Paper parsePaper(const std::string& text) {
  for (const Paper& paper : {kA4, kLetter}) {
    if (sameLetters(text, paper.name)) return paper;
  }
  throw PrintError("--paper wants a4 or letter, not '" + quotedForError(text) + "'");
}

// The options, each with the one-letter code getopt_long hands back for it.
struct OptionSpec {
  const char* name;
  int hasValue;
  int code;
  void (*set)(PrintOptions&, const std::string& value);
};

using O = PrintOptions;
using V = const std::string&;
const OptionSpec kOptions[] = {
    {"vertices", required_argument, 'V',
     [](O& o, V v) {
       o.vertices = parseWhole("--vertices", v, {3, 61}, "");
     }},
    {"levels", required_argument, 'L',
     [](O& o, V v) {
       o.levels = parseWhole("--levels", v, {2, 18}, "");
     }},
    {"second", required_argument, 'S',
     [](O& o, V v) {
       o.second = parseWhole("--second", v, {0, 59}, "");
     }},
    {"solution", no_argument, 's', [](O& o, V) { o.solution = true; }},
    {"output", required_argument, 'o', [](O& o, V v) { o.output = v; }},
    {"paper", required_argument, 'p', [](O& o, V v) { o.paper = parsePaper(v); }},
    {"title", required_argument, 't', [](O& o, V v) { o.title = v; }},
    {"line-width", required_argument, 'w',
     [](O& o, V v) { o.lineWidthMm = parseMillimetres("--line-width", v); }},
    {"sheet", required_argument, 'n',
     [](O& o, V v) {
       o.sheet = parseWhole("--sheet", v, {1, 60}, " of mazes");
     }},
    {"dpi", required_argument, 'd',
     [](O& o, V v) {
       o.dpi = parseWhole("--dpi", v, {30, 600}, "");
     }},
    {"help", no_argument, 'h', [](O& o, V) { o.help = true; }},
};

const OptionSpec* optionWithCode(int code) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.code == code) return &spec;
  }
  return nullptr;
}

// What getopt_long refused, in words.
std::string refusal(int result, const char* arg) {
  const OptionSpec* spec = optionWithCode(optopt);
  if (result == ':' && spec) return std::string("--") + spec->name + " needs a value";
  if (spec && spec->hasValue == no_argument && std::string_view(arg).starts_with("--")) {
    return std::string("--") + spec->name + " takes no value";
  }
  std::string name = optopt != 0 && !spec ? std::string("-") + static_cast<char>(optopt) : arg;
  name = name.substr(0, name.find('='));
  return "unknown option '" + quotedForError(name) + "' (see --help)";
}

// The territories whose locales print on letter paper.
constexpr std::array<std::string_view, 14> kLetterTerritories{
    "BO", "CA", "CL", "CO", "CR", "GT", "MX", "NI", "PA", "PH", "PR", "SV", "US", "VE"};

std::string outputName(const PrintOptions& options, int second) {
  std::string name = "orbiline-" + std::to_string(options.vertices) + "x" +
                     std::to_string(options.levels) + "-" + std::to_string(second);
  if (options.sheet > 1) name += "-sheet" + std::to_string(options.sheet);
  return name + ".pdf";
}

std::string defaultTitle(const PrintOptions& options, int second) {
  const std::string shape =
      std::to_string(options.vertices) + " × " + std::to_string(options.levels);
  if (options.sheet == 1) return "Orbiline maze " + shape + ", second " + std::to_string(second);
  return "Orbiline mazes " + shape + ", seconds " + std::to_string(second) + " to " +
         std::to_string((second + options.sheet - 1) % 60);
}

int randomSecond() { return static_cast<int>(std::random_device{}() % 60); }

// Cairo and fontconfig keep the fonts they looked up for the life of the
// process; giving them back at the end of a run keeps a leak checker's report
// about this program's own memory.  No cairo object may be alive by then.
struct FontCachesReleased {
  ~FontCachesReleased() {
    cairo_debug_reset_static_data();
    FcFini();
  }
};

}  // namespace

std::string printUsage() {
  return "usage: orbiline-print --vertices V --levels L [options]\n"
         "Draws the maze Orbiline builds for those answers as a vector page.\n"
         "  --vertices V      vertices around the maze, 3-61\n"
         "  --levels L        levels of cells, 2-18\n"
         "  --second S        the clock's second that seeds the maze, 0-59\n"
         "                    (default: one at random, printed so it can be made again)\n"
         "  --solution        show the computer's route (in a PDF, on a second page)\n"
         "  -o, --output F    the file to write: .pdf, .svg or .png\n"
         "                    (default orbiline-VxL-S.pdf)\n"
         "  --paper P         a4 or letter (default: the locale's paper)\n"
         "  --title TEXT      the page's title (default \"Orbiline maze V × L, second S\")\n"
         "  --line-width MM   width of the walls in millimetres, 0.05-5 (default 0.35)\n"
         "  --sheet N         N mazes on the page, seconds S, S+1, ..., 1-60\n"
         "  --dpi N           pixels per inch of a PNG, 30-600 (default 300)\n"
         "  --help            this text\n"
         "Exit status: 0 when the file is written; 2 for a bad argument or a file that\n"
         "cannot be written, and then no file is left behind.\n";
}

PrintOptions parsePrintArgs(const std::vector<std::string>& args) {
  std::vector<option> longOptions;
  for (const OptionSpec& spec : kOptions) {
    longOptions.push_back({spec.name, spec.hasValue, nullptr, spec.code});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  std::vector<std::string> words{"orbiline-print"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  PrintOptions options;
  // getopt_long keeps its place between calls; 0 starts it afresh.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int result = getopt_long(static_cast<int>(words.size()), argv.data(), "+:o:h",
                                   longOptions.data(), nullptr);
    if (result == -1) break;
    if (result == '?' || result == ':') throw PrintError(refusal(result, argv[optind - 1]));
    optionWithCode(result)->set(options, optarg ? optarg : "");
    if (options.help) return options;  // the rest does not matter
  }
  if (optind < static_cast<int>(words.size())) {
    throw PrintError(std::string("unexpected argument '") + quotedForError(argv[optind]) +
                     "' (see --help)");
  }

  if (options.vertices == 0) throw PrintError("--vertices is needed (3 to 61)");
  if (options.levels == 0) throw PrintError("--levels is needed (2 to 18)");
  if (!options.output.empty() && !formatOfName(options.output)) {
    throw PrintError("'" + options.output + "' does not end in .pdf, .svg or .png");
  }
  if (options.dpi && formatOfName(options.output) != PrintFormat::Png) {
    throw PrintError("--dpi is for PNG output only");
  }
  return options;
}

std::optional<PrintFormat> formatOfName(std::string_view path) {
  constexpr std::pair<std::string_view, PrintFormat> kExtensions[] = {
      {".pdf", PrintFormat::Pdf}, {".svg", PrintFormat::Svg}, {".png", PrintFormat::Png}};
  for (const auto& [extension, format] : kExtensions) {
    if (path.size() > extension.size() &&
        sameLetters(path.substr(path.size() - extension.size()), extension) &&
        path[path.size() - extension.size() - 1] != '/') {
      return format;
    }
  }
  return std::nullopt;
}

Paper paperForLocaleName(std::string_view name) {
  // language[_territory][.codeset][@modifier]
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return kA4;
  const std::string_view territory =
      name.substr(underscore + 1, name.find_first_of(".@", underscore) - underscore - 1);
  const bool letter = std::find(kLetterTerritories.begin(), kLetterTerritories.end(), territory) !=
                      kLetterTerritories.end();
  return letter ? kLetter : kA4;
}

Paper paperForSize(int widthMm, int heightMm) {
  return widthMm == 216 && heightMm == 279 ? kLetter : kA4;
}

Paper defaultPaper() {
  if (locale_t locale = newlocale(LC_PAPER_MASK, "", locale_t{})) {
    // The C library hands these two numbers back in the place of a string.
    const auto millimetres = [&](nl_item item) {
      return static_cast<int>(reinterpret_cast<std::uintptr_t>(nl_langinfo_l(item, locale)));
    };
    const Paper paper = paperForSize(millimetres(_NL_PAPER_WIDTH), millimetres(_NL_PAPER_HEIGHT));
    freelocale(locale);
    return paper;
  }
  for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return paperForLocaleName(value);
  }
  return kA4;
}

std::string remakeCommand(const PrintOptions& options, int second) {
  std::string command = "orbiline-print --vertices " + std::to_string(options.vertices) +
                        " --levels " + std::to_string(options.levels) + " --second " +
                        std::to_string(second);
  if (options.sheet > 1) command += " --sheet " + std::to_string(options.sheet);
  return command;
}

int printMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const FontCachesReleased released;
  try {
    const PrintOptions options = parsePrintArgs(args);
    if (options.help) {
      out << printUsage();
      return 0;
    }
    const int second = options.second ? *options.second : randomSecond();
    const std::string path = options.output.empty() ? outputName(options, second) : options.output;
    // Before the work: a file that cannot be written is reported at once.
    checkOutputFile(path);

    std::vector<BuiltMaze> mazes;
    mazes.reserve(static_cast<std::size_t>(options.sheet));
    for (int k = 0; k < options.sheet; ++k) {
      mazes.push_back(buildMaze(options.vertices, options.levels, (second + k) % 60));
    }

    PageStyle style;
    style.paper = options.paper ? *options.paper : defaultPaper();
    style.title = options.title ? *options.title : defaultTitle(options, second);
    style.footer = "made with: " + remakeCommand(options, second);
    style.lineWidthMm = options.lineWidthMm;
    style.solution = options.solution;
    style.format = *formatOfName(path);
    style.dpi = options.dpi.value_or(300);
    OutputFile file(path);
    renderDocument(mazes, style, file);
    file.commit();

    if (!options.second) {
      out << "second " << second << ": " << remakeCommand(options, second) << '\n';
    }
    return 0;
  } catch (const PrintError& e) {
    err << "orbiline-print: " << e.what() << '\n';
    return kPrintUsageStatus;
  } catch (const OutputFileError& e) {
    err << "orbiline-print: " << e.what() << '\n';
    return kPrintUsageStatus;
  }
}

}  // namespace orbiline
