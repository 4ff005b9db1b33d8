#include "print.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <random>

#include "io/command_line.h"

namespace orbiline {

namespace {

bool sameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

using cli::Kind;
using O = PrintOptions;
using V = std::string_view;

Paper paperNamed(V text) {
  for (const Paper& paper : {kA4, kLetter}) {
    if (sameLetters(text, paper.name)) return paper;
  }
  throw cli::BadValue("a4 or letter");
}

constexpr cli::Option<O> kOptions[] = {
    {"vertices", Kind::Value, "V", "vertices around the maze, 3-61",
     [](O& o, V v) { o.vertices = cli::wholeNumber(v, 3, 61); }},
    {"levels", Kind::Value, "L", "levels of cells, 2-18",
     [](O& o, V v) { o.levels = cli::wholeNumber(v, 2, 18); }},
    {"second", Kind::Value, "S",
     "the clock's second that seeds the maze, 0-59\n"
     "(default: one at random, printed so it can be made again)",
     [](O& o, V v) { o.second = cli::wholeNumber(v, 0, 59); }},
    {"solution", Kind::Flag, "", "show the computer's route (in a PDF, on a second page)",
     [](O& o, V) { o.solution = true; }},
    {"output", Kind::Path, "F",
     "the file to write: .pdf, .svg or .png\n"
     "(default orbiline-VxL-S.pdf)",
     [](O& o, V v) { o.output = std::string(v); }, 'o'},
    {"paper", Kind::Value, "P", "a4 or letter (default: the locale's paper)",
     [](O& o, V v) { o.paper = paperNamed(v); }},
    {"title", Kind::Value, "TEXT", "the page's title (default \"Orbiline maze V × L, second S\")",
     [](O& o, V v) { o.title = std::string(v); }},
    {"line-width", Kind::Value, "MM", "width of the walls in millimetres, 0.05-5 (default 0.35)",
     [](O& o, V v) { o.lineWidthMm = cli::number(v, 0.05, 5, "millimetres from 0.05 to 5"); }},
    {"sheet", Kind::Value, "N", "N mazes on the page, seconds S, S+1, ..., 1-60",
     [](O& o, V v) { o.sheet = cli::wholeNumber(v, 1, 60); }},
    {"dpi", Kind::Value, "N", "pixels per inch of a PNG, 30-600 (default 300)",
     [](O& o, V v) { o.dpi = cli::wholeNumber(v, 30, 600); }},
    {"force", Kind::Flag, "", "replace the file even if it is read-only",
     [](O& o, V) { o.force = true; }},
    {"help", Kind::Flag, "", "this text", [](O& o, V) { o.help = true; }, 'h'},
};

constexpr cli::HelpPage kHelp = {
    "orbiline-print --vertices V --levels L [options]",
    "Draws the maze Orbiline builds for those answers as a vector page.",
    "A replaced file keeps its mode and owner; a read-only one is refused without\n"
    "--force. SIGINT, SIGTERM and SIGHUP end a run as a failure.\n"
    "Exit status: 0 when the file is written; 2 for a bad argument or a file that\n"
    "cannot be written, 128 + N when signal N stopped the run; on a failure no\n"
    "file is left behind.\n",
};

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

std::string printUsage() { return cli::help(kOptions, kHelp); }

PrintOptions parsePrintArgs(const std::vector<std::string>& args) {
  PrintOptions options;
  try {
    options = cli::parse(kOptions, args);
  } catch (const cli::CommandLineError& e) {
    throw PrintError(e.what());
  }
  if (options.help) return options;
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

int printMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              StopSignals* stop) {
  const FontCachesReleased released;
  const auto checkStop = [stop] {
    if (stop) stop->check();
  };
  try {
    const PrintOptions options = parsePrintArgs(args);
    if (options.help) {
      out << printUsage();
      return 0;
    }
    const int second = options.second ? *options.second : randomSecond();
    const std::string path = options.output.empty() ? outputName(options, second) : options.output;
    const ReadOnly readOnly = options.force ? ReadOnly::Replace : ReadOnly::Refuse;
    // Before the work: a file that cannot be written is reported at once.
    checkOutputFile(path, readOnly);

    std::vector<BuiltMaze> mazes;
    mazes.reserve(static_cast<std::size_t>(options.sheet));
    for (int k = 0; k < options.sheet; ++k) {
      checkStop();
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
    OutputFile file(path, readOnly);
    checkStop();
    renderDocument(mazes, style, file);
    checkStop();
    file.commit();

    if (!options.second) {
      out << "second " << second << ": " << remakeCommand(options, second) << '\n';
    }
    return 0;
  } catch (const PrintError& e) {
    err << "orbiline-print: " << e.what() << '\n';
    return kPrintUsageStatus;
  } catch (const OutputFileError& e) {
    err << "orbiline-print: " << e.what() << (e.readOnly() ? " (--force replaces it)" : "") << '\n';
    return kPrintUsageStatus;
  } catch (const Stopped& e) {
    err << "orbiline-print: " << e.what() << '\n';
    return e.exitStatus();
  }
}

}  // namespace orbiline
