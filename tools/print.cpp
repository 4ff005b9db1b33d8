/*
 * Turns a command line into a finished maze document and reports failures as exit statuses. The
 * option table converts and range-checks single values, parsePrintArgs adds the rules between
 * options, and printMain fills in what was left unset before it builds, lays out and renders. The
 * starting second is settled once and then feeds the file name, the mazes, the footer and the
 * printed line, so they agree with each other. The output path is checked before any maze is
 * built, and the file is committed only after rendering has succeeded.
 */
#include "print.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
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

// Compares without regard to case. Passing both end iterators makes texts of different length
// unequal instead of reading past the shorter one, and the casts are needed because tolower is
// undefined for negative char values.
bool sameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

using cli::Kind;
using O = PrintOptions;
using V = std::string_view;

// BadValue carries a description of what would be accepted, not of what was given; the handlers
// below follow the same pattern.
Paper paperNamed(V text) {
  for (const Paper& paper : {kA4, kLetter}) {
    if (sameLetters(text, paper.name)) return paper;
  }
  throw cli::BadValue("a4 or letter");
}

OrientationChoice orientationNamed(V text) {
  constexpr std::pair<std::string_view, OrientationChoice> kChoices[] = {
      {"portrait", OrientationChoice::Portrait},
      {"landscape", OrientationChoice::Landscape},
      {"auto", OrientationChoice::Auto}};
  for (const auto& [name, choice] : kChoices) {
    if (sameLetters(text, name)) return choice;
  }
  throw cli::BadValue("portrait, landscape or auto");
}

// Words for the page: UTF-8, with line breaks and tabs as their only control
// characters (any other would be drawn as a box).
std::string wordsOf(V text) {
  // Without the cast, a byte of 0x80 or more would be negative where char is signed, and every
  // accented letter would count as a control character.
  const bool controls = std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F;
  });
  // The length is passed because a string_view need not end in a null byte.
  if (controls || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    throw cli::BadValue("UTF-8 text whose only control characters are line breaks and tabs");
  }
  return std::string(text);
}

// The fields a caption's format may name.
constexpr std::string_view kCaptionFields[] = {"{n}", "{second}"};

std::string captionFormatOf(V text) {
  std::string format = wordsOf(text);
  // Visits each brace that is not part of a field already accepted. In "{n}/{second}" it stops at
  // 0 and 4 only, while a lone "}" or an unknown "{x}" is found too and refused because no field
  // starts there.
  for (std::size_t at = format.find_first_of("{}"); at != std::string::npos;
       at = format.find_first_of("{}", at + 1)) {
    const std::string_view rest = std::string_view(format).substr(at);
    const bool known = std::any_of(std::begin(kCaptionFields), std::end(kCaptionFields),
                                   [&](std::string_view field) { return rest.starts_with(field); });
    if (!known) throw cli::BadValue("a caption whose only fields are {n} and {second}");
    // Moves to the field's own closing brace so that the next search starts behind it; otherwise
    // that brace would be taken for a stray one. The search cannot fail, since both known fields
    // end in "}".
    at = format.find('}', at);
  }
  return format;
}

// Parsing and the help text both read this table, so a range changed in a handler has to be
// changed in the description beside it. Flag handlers ignore their text argument.
constexpr cli::Option<O> kOptions[] = {
    {"vertices", Kind::Value, "V", "vertices around the maze, 3-61",
     [](O& o, V v) { o.vertices = cli::wholeNumber(v, 3, 61); }},
    {"levels", Kind::Value, "L", "levels of cells, 2-18",
     [](O& o, V v) { o.levels = cli::wholeNumber(v, 2, 18); }},
    {"second", Kind::Value, "S",
     "the clock's second that seeds the maze, 0-59\n"
     "(default: one at random, printed so it can be made again)",
     [](O& o, V v) { o.second = cli::wholeNumber(v, 0, 59); }},
    {"solution", Kind::Flag, "", "show the computer's route (in a PDF, on pages after the mazes)",
     [](O& o, V) { o.solution = true; }},
    {"output", Kind::Path, "F",
     "the file to write: .pdf, .svg or .png\n"
     "(default orbiline-VxL-S.pdf)",
     [](O& o, V v) { o.output = std::string(v); }, 'o'},
    {"paper", Kind::Value, "P", "a4 or letter (default: the locale's paper)",
     [](O& o, V v) { o.paper = paperNamed(v); }},
    {"orientation", Kind::Value, "O",
     "portrait, landscape or auto (default auto: the one that\n"
     "draws the mazes larger)",
     [](O& o, V v) { o.orientation = orientationNamed(v); }},
    {"title", Kind::Value, "TEXT", "the page's title (default \"Maze · V × L\"); empty for none",
     [](O& o, V v) { o.title = wordsOf(v); }},
    {"name-line", Kind::Flag, "", "a line for a name and the date under the title",
     [](O& o, V) { o.nameLine = true; }},
    {"caption-format", Kind::Value, "F",
     "each maze's caption: {n} is its number, {second} its\n"
     "second (default \"{n}\" when there are several); empty for none",
     [](O& o, V v) { o.captionFormat = captionFormatOf(v); }},
    {"footer", Kind::Flag, "", "the command that makes the page again at its foot (default)",
     [](O& o, V) { o.footer = true; }},
    {"no-footer", Kind::Flag, "", "no footer", [](O& o, V) { o.noFooter = true; }},
    {"line-width", Kind::Value, "MM",
     "width of the walls in millimetres, 0.05-5 (default: as the\n"
     "maze's printed size allows)",
     [](O& o, V v) {
       // The number drives the layout, while the text is kept so that remakeCommand repeats the
       // width as typed: "0.10" stays "0.10" and is not reformatted from a double.
       o.lineWidthMm = cli::number(v, 0.05, 5, "millimetres from 0.05 to 5");
       o.lineWidthText = std::string(v);
     }},
    {"sheet", Kind::Value, "N", "N mazes on a page, seconds S, S+1, ..., 1-60",
     [](O& o, V v) { o.sheet = cli::wholeNumber(v, 1, 60); }},
    {"pages", Kind::Value, "N", "N pages of mazes in one PDF, the seconds running on, 1-60",
     [](O& o, V v) { o.pages = cli::wholeNumber(v, 1, 60); }},
    {"dpi", Kind::Value, "N", "pixels per inch of a PNG, 30-600 (default 300)",
     [](O& o, V v) { o.dpi = cli::wholeNumber(v, 30, 600); }},
    {"force", Kind::Flag, "", "replace the file even if it is read-only",
     [](O& o, V) { o.force = true; }},
    {"help", Kind::Flag, "", "this text", [](O& o, V) { o.help = true; }, 'h'},
};

constexpr cli::HelpPage kHelp = {
    "orbiline-print --vertices V --levels L [options]",
    "Draws the maze Orbiline builds for those answers as a page to hand out.",
    "A maze whose passages would print narrower than 1 mm is refused, with what fits.\n"
    "A replaced file keeps its mode and owner; a read-only one is refused without\n"
    "--force. SIGINT, SIGTERM and SIGHUP end a run as a failure.\n"
    "Exit status: 0 when the file is written; 2 for a bad argument, a page that does\n"
    "not fit or a file that cannot be written, 128 + N when signal N stopped the\n"
    "run; on a failure no file is left behind.\n",
};

// The territories whose locales print on letter paper.
constexpr std::array<std::string_view, 14> kLetterTerritories{
    "BO", "CA", "CL", "CO", "CR", "GT", "MX", "NI", "PA", "PH", "PR", "SV", "US", "VE"};

// Suffixes appear only for counts above one: 12 vertices, 5 levels, second 7 and four mazes on a
// page give "orbiline-12x5-7-sheet4.pdf". The ending has to stay one that formatOfName knows,
// because printMain takes the format from it.
std::string outputName(const PrintOptions& options, int second) {
  std::string name = "orbiline-" + std::to_string(options.vertices) + "x" +
                     std::to_string(options.levels) + "-" + std::to_string(second);
  if (options.sheet > 1) name += "-sheet" + std::to_string(options.sheet);
  if (options.pages > 1) name += "-pages" + std::to_string(options.pages);
  return name + ".pdf";
}

std::string defaultTitle(const PrintOptions& options) {
  // The plural follows the mazes on one page, not in the document: three pages of one maze each
  // are still headed "Maze".
  return std::string(options.sheet == 1 ? "Maze" : "Mazes") + " · " +
         std::to_string(options.vertices) + " × " + std::to_string(options.levels);
}

// A word as a POSIX shell reads it back: bare when it is plain, else in
// single quotes, or in $'...' when it holds a line break or a tab.
std::string shellWord(const std::string& word) {
  // An empty word is not plain: written bare it would vanish from the command, so it goes on to be
  // quoted as ''.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("-_./:=+,@%").find(c) != std::string_view::npos;
  });
  if (plain) return word;
  if (word.find_first_of("\n\t") == std::string::npos) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
  }
  std::string quoted = "$'";
  for (const char c : word) {
    // In $'...' the backslash starts an escape, so it has to be doubled here, although it stands
    // for itself in ordinary single quotes. Writing the line break as \n also keeps the command on
    // one line.
    constexpr std::pair<char, std::string_view> kEscapes[] = {
        {'\n', "\\n"}, {'\t', "\\t"}, {'\'', "\\'"}, {'\\', "\\\\"}};
    const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                      [c](const auto& e) { return e.first == c; });
    if (escape != std::end(kEscapes)) {
      quoted += escape->second;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string_view orientationName(OrientationChoice choice) {
  switch (choice) {
    case OrientationChoice::Portrait:
      return "portrait";
    case OrientationChoice::Landscape:
      return "landscape";
    case OrientationChoice::Auto:
      break;
  }
  return "auto";
}

// The remainder is taken while the value is still unsigned, which keeps the result within 0-59,
// the range --second accepts.
int randomSecond() { return static_cast<int>(std::random_device{}() % 60); }

// Cairo and fontconfig keep the fonts they looked up for the life of the
// process; giving them back at the end of a run keeps a leak checker's report
// about this program's own memory.  No cairo object may be alive by then, nor
// the font map of the run's typesetter; should that map outlive it (it is
// waited for only so long), the caches are left alone.
class FontCachesReleased {
 public:
  // Starts out empty because a run may end before watch is called, for example after --help or a
  // bad argument; the destructor then finds no font map and releases the caches.
  FontCachesReleased() { g_weak_ref_init(&fontMap_, nullptr); }
  ~FontCachesReleased() {
    // g_weak_ref_get returns a strong reference when the map still exists, so that reference has
    // to be given back before leaving.
    GObject* alive = static_cast<GObject*>(g_weak_ref_get(&fontMap_));
    g_weak_ref_clear(&fontMap_);
    if (alive) {
      g_object_unref(alive);
      return;
    }
    // Cairo goes first because its cached fonts hold fontconfig objects, which must be let go
    // before FcFini.
    cairo_debug_reset_static_data();
    FcFini();
  }
  // GLib keeps track of a weak reference by its address, so a copied GWeakRef would not be a valid
  // one.
  FontCachesReleased(const FontCachesReleased&) = delete;
  FontCachesReleased& operator=(const FontCachesReleased&) = delete;

  void watch(const Typesetter& typesetter) { g_weak_ref_set(&fontMap_, typesetter.fontMap()); }

 private:
  GWeakRef fontMap_;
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
  if (options.help) return options;  // what a page needs does not matter
  // Zero serves as "not given" for both numbers; the table accepts nothing below 3 and 2, so it
  // cannot be a typed value.
  if (options.vertices == 0) throw PrintError("--vertices is needed (3 to 61)");
  if (options.levels == 0) throw PrintError("--levels is needed (2 to 18)");
  if (!options.output.empty() && !formatOfName(options.output)) {
    throw PrintError("'" + options.output + "' does not end in .pdf, .svg or .png");
  }
  // An empty output name has no extension and falls back to PDF, in agreement with outputName.
  // Other unknown endings were refused just above.
  const PrintFormat format = formatOfName(options.output).value_or(PrintFormat::Pdf);
  if (options.dpi && format != PrintFormat::Png) {
    throw PrintError("--dpi is for PNG output only");
  }
  if (options.pages > 1 && format != PrintFormat::Pdf) {
    throw PrintError("--pages is for PDF output only: an SVG or PNG holds one page");
  }
  // The seconds run modulo 60, so a 61st maze would repeat the first. 12 mazes on 5 pages make 60
  // and pass; 12 on 6 make 72 and are refused. Each factor is at most 60, so the product cannot
  // overflow.
  if (options.sheet * options.pages > 60) {
    throw PrintError("--sheet " + std::to_string(options.sheet) + " and --pages " +
                     std::to_string(options.pages) + " ask for " +
                     std::to_string(options.sheet * options.pages) +
                     " mazes, but a shape has 60, one for each second");
  }
  if (options.footer && options.noFooter) {
    throw PrintError("--footer and --no-footer contradict each other");
  }
  return options;
}

std::optional<PrintFormat> formatOfName(std::string_view path) {
  constexpr std::pair<std::string_view, PrintFormat> kExtensions[] = {
      {".pdf", PrintFormat::Pdf}, {".svg", PrintFormat::Svg}, {".png", PrintFormat::Png}};
  for (const auto& [extension, format] : kExtensions) {
    // Something other than a slash has to stand before the extension: "a.PDF" is a PDF, but ".pdf"
    // and "out/.pdf" have no format. The size test comes first because it keeps the index in the
    // last condition from wrapping below zero.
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
  // In "es_MX.UTF-8" the underscore is at 2 and the dot at 5, so two characters, "MX", are taken.
  // With no dot or "@" the search gives npos, and the huge length that results is cut by substr to
  // the end of the name.
  const std::string_view territory =
      name.substr(underscore + 1, name.find_first_of(".@", underscore) - underscore - 1);
  const bool letter = std::find(kLetterTerritories.begin(), kLetterTerritories.end(), territory) !=
                      kLetterTerritories.end();
  return letter ? kLetter : kA4;
}

Paper paperForSize(int widthMm, int heightMm) {
  // Only the exact whole millimetres of letter match, with the short side first; any other size is
  // treated as A4.
  return widthMm == 216 && heightMm == 279 ? kLetter : kA4;
}

Paper defaultPaper() {
  // Opens the user's locale as an object of its own, so the locale of the whole process stays
  // untouched. A null result leads to the variables below.
  if (locale_t locale = newlocale(LC_PAPER_MASK, "", locale_t{})) {
    // The C library hands these two numbers back in the place of a string.
    const auto millimetres = [&](nl_item item) {
      // The pointer is itself the number and must not be dereferenced; going through uintptr_t
      // allows the narrowing to int.
      return static_cast<int>(reinterpret_cast<std::uintptr_t>(nl_langinfo_l(item, locale)));
    };
    const Paper paper = paperForSize(millimetres(_NL_PAPER_WIDTH), millimetres(_NL_PAPER_HEIGHT));
    freelocale(locale);
    return paper;
  }
  // The order is the C library's own precedence. An empty variable counts as unset, and the first
  // one with a value decides alone, even if it names no territory.
  for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return paperForLocaleName(value);
  }
  return kA4;
}

std::string captionOf(const std::string& format, int number, int second) {
  std::string caption;
  // One pass from left to right, so inserted numbers are not scanned again. The steps of 3 and 8
  // are the lengths of the two fields. "No. {n} ({second})" with 3 and 17 gives "No. 3 (17)".
  for (std::size_t at = 0; at < format.size();) {
    const std::string_view rest = std::string_view(format).substr(at);
    if (rest.starts_with("{n}")) {
      caption += std::to_string(number);
      at += 3;
    } else if (rest.starts_with("{second}")) {
      caption += std::to_string(second);
      at += 8;
    } else {
      caption += format[at++];
    }
  }
  return caption;
}

// Every option that shapes the pages, as given; not the file's name or its
// resolution.
std::string remakeCommand(const PrintOptions& options, int second) {
  // The second is written out even when the user gave none, since a random one could not be
  // repeated otherwise.
  std::string command = "orbiline-print --vertices " + std::to_string(options.vertices) +
                        " --levels " + std::to_string(options.levels) + " --second " +
                        std::to_string(second);
  // Flags pass an empty value and get no argument. For the title and the caption format an empty
  // value means "none", so it has to be written as '' or the default would come back.
  const auto add = [&](std::string_view option, const std::string& value) {
    command.append(" ").append(option);
    if (!value.empty() || option == "--title" || option == "--caption-format") {
      command.append(" ").append(shellWord(value));
    }
  };
  if (options.sheet > 1) add("--sheet", std::to_string(options.sheet));
  if (options.pages > 1) add("--pages", std::to_string(options.pages));
  if (options.solution) add("--solution", "");
  if (options.paper) add("--paper", std::string(options.paper->name));
  if (options.orientation && *options.orientation != OrientationChoice::Auto) {
    add("--orientation", std::string(orientationName(*options.orientation)));
  }
  if (options.lineWidthText) add("--line-width", *options.lineWidthText);
  if (options.title) add("--title", *options.title);
  if (options.captionFormat) add("--caption-format", *options.captionFormat);
  if (options.nameLine) add("--name-line", "");
  return command;
}

int printMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              StopSignals* stop) {
  // Declared outside the try block so that it is destroyed after the typesetter and everything
  // else made there; the caches may only be released then.
  FontCachesReleased released;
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

    const int count = options.sheet * options.pages;
    std::vector<BuiltMaze> mazes;
    mazes.reserve(static_cast<std::size_t>(count));
    // Seconds wrap round the minute: starting at 58, four mazes get 58, 59, 0 and 1.
    for (int k = 0; k < count; ++k) {
      checkStop();
      mazes.push_back(buildMaze(options.vertices, options.levels, (second + k) % 60));
    }

    DocumentStyle style;
    // The optional holds a value here: a given name passed the check in parsePrintArgs, and a
    // made-up one ends in ".pdf".
    style.format = *formatOfName(path);
    style.dpi = options.dpi.value_or(300);
    style.solution = options.solution;
    PageWords& words = style.words;
    words.title = options.title ? *options.title : defaultTitle(options);
    words.nameLine = options.nameLine;
    words.answers = options.solution;
    if (!options.noFooter) words.footer = remakeCommand(options, second);
    // A single maze gets no caption unless a format was given. Numbers run on through the whole
    // document instead of starting again on each page.
    if (options.captionFormat || count > 1) {
      const std::string format = options.captionFormat.value_or("{n}");
      for (const BuiltMaze& maze : mazes) {
        words.captions.push_back(
            captionOf(format, static_cast<int>(words.captions.size()) + 1, maze.second));
      }
    }

    LayoutRequest request;
    request.paper = options.paper ? *options.paper : defaultPaper();
    // For Auto, or when unset, request.orientation stays empty, which lets planPages compare both
    // orientations.
    if (options.orientation == OrientationChoice::Portrait) {
      request.orientation = Orientation::Portrait;
    } else if (options.orientation == OrientationChoice::Landscape) {
      request.orientation = Orientation::Landscape;
    }
    request.perPage = options.sheet;
    request.lineWidthMm = options.lineWidthMm;

    const Typesetter typesetter;
    released.watch(typesetter);
    // One plan serves the whole document because all mazes share the same vertices and levels. The
    // first exists because sheet and pages are both at least 1.
    const PagePlan plan = planPages(words, request, mazes[0].shape, mazes[0].corners, typesetter);
    // Opened only once the plan has succeeded, so a page that does not fit is refused before any
    // output is started.
    OutputFile file(path, readOnly, stop);
    checkStop();
    renderDocument(mazes, style, plan, typesetter, file);
    checkStop();
    file.commit();

    // Reported after the commit, so the line appears only for a file that was written, and only
    // when the user did not choose the second.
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
