/*
 * Checks a command-line tool that plays a key script through the program on a headless host and
 * can leave behind a picture, a folder of frames and a JSON state. Argument parsing and small
 * helpers are called directly; the remaining tests go through a fixture that calls the tool's
 * entry point with string streams in place of the terminal, then reads back what was left in a
 * scratch folder. Status 0 stands for a finished run, 1 for a run without a colour screen and 2
 * for a refusal or a failed write. Order matters within a test, because a later run replaces the
 * captured output and may overwrite files an earlier one made.
 */
#include "replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "io/output_file.h"
#include "io/png_file.h"
#include "support/scratch_folder.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(ReplayArgs, ReadsEveryOption) {
  const ReplayOptions none = parseReplayArgs({});
  EXPECT_EQ(none.second, 0);
  EXPECT_EQ(none.keys, "");
  EXPECT_EQ(none.idleSeconds, 1.0);
  EXPECT_EQ(none.limitSeconds, 900.0);
  EXPECT_FALSE(none.noScreen);
  EXPECT_FALSE(none.help);
  // Joining the four strings checks in one line that they are all empty: a single non-empty one
  // makes the sum differ from "".
  EXPECT_EQ(none.pngPath + none.framesDir + none.statePath + none.keysFile, "");

  // Mixes the two accepted spellings, a value in the next argument and a value after an equals
  // sign, so that both paths through the parser are covered. The numbers sit at or near their
  // limits: 59 is the largest second and an idle time of 0 is allowed.
  const ReplayOptions all =
      parseReplayArgs({"--second", "59", "--keys", "-1{Enter}", "--idle", "0", "--limit=2.5",
                       "--png", "out.png", "--frames", "frames", "--state=s.json", "--no-screen"});
  EXPECT_EQ(all.second, 59);
  EXPECT_EQ(all.keys, "-1{Enter}");  // a value may begin with a dash
  EXPECT_EQ(all.idleSeconds, 0.0);
  EXPECT_EQ(all.limitSeconds, 2.5);
  EXPECT_EQ(all.pngPath, "out.png");
  EXPECT_EQ(all.framesDir, "frames");
  EXPECT_EQ(all.statePath, "s.json");
  EXPECT_TRUE(all.noScreen);

  // Only the first equals sign separates name from value, so a script that itself contains one
  // arrives whole.
  EXPECT_EQ(parseReplayArgs({"--keys=a=b"}).keys, "a=b");
  EXPECT_EQ(parseReplayArgs({"--keys-file", "k.txt"}).keysFile, "k.txt");
  EXPECT_EQ(parseReplayArgs({"--second=0"}).second, 0);
  // Seconds are read as floating-point text, so exponent notation works: 1e2 is 100.
  EXPECT_EQ(parseReplayArgs({"--idle", "1e2"}).idleSeconds, 100.0);
  // Help is given to a line without problems, whatever else it holds.
  EXPECT_TRUE(parseReplayArgs({"--png", "x.png", "--help", "--idle", "2"}).help);
  EXPECT_TRUE(parseReplayArgs({"-h"}).help);
}

TEST(ReplayArgs, RefusesBadArgumentsNamingTheProblem) {
  // Each row pairs a command line with the whole message expected. Some rows fix an order or a
  // distinction: --help does not hide an unknown option after it, an empty --keys still counts as
  // given when --keys-file follows, and an unknown option is quoted without the value attached to
  // it.
  const struct {
    Args args;
    const char* message;
  } table[] = {
      {{"--second", "60"}, "--second wants a whole number from 0 to 59, not '60'"},
      {{"--second", "-1"}, "--second wants a whole number from 0 to 59, not '-1'"},
      {{"--second", "5x"}, "--second wants a whole number from 0 to 59, not '5x'"},
      {{"--second", "2.0"}, "--second wants a whole number from 0 to 59, not '2.0'"},
      {{"--second="}, "--second wants a whole number from 0 to 59, not ''"},
      {{"--idle", "-0.5"}, "--idle wants a number of seconds, 0 or more, not '-0.5'"},
      {{"--idle", "soon"}, "--idle wants a number of seconds, 0 or more, not 'soon'"},
      {{"--limit", "nan"}, "--limit wants a number of seconds, 0 or more, not 'nan'"},
      {{"--limit", "inf"}, "--limit wants a number of seconds, 0 or more, not 'inf'"},
      {{"--limit", "1e999"}, "--limit wants a number of seconds, 0 or more, not '1e999'"},
      {{"--png"}, "--png needs a value"},
      {{"--keys", "1", "--second"}, "--second needs a value"},
      {{"--png", ""}, "--png needs a file name"},
      {{"--state="}, "--state needs a file name"},
      {{"--frames", ""}, "--frames needs a file name"},
      {{"--keys-file", ""}, "--keys-file needs a file name"},
      {{"--no-screen=yes"}, "--no-screen takes no value"},
      {{"--help=me"}, "--help takes no value"},
      {{"--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--png-file=x"}, "unknown option '--png-file' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"--help", "--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"--keys", "", "--keys-file", "f"}, "--keys and --keys-file cannot both be given"},
      {{"script.txt"}, "unexpected argument 'script.txt' (see --help)"},
      {{""}, "unexpected argument '' (see --help)"},
      {{"--second", "1", "--second", "2"}, "--second is given twice"},
      {{"--no-screen", "--no-screen"}, "--no-screen is given twice"},
      {{"--keys", "a", "--keys-file", "f"}, "--keys and --keys-file cannot both be given"},
  };
  for (const auto& row : table) {
    // Brackets round each argument keep an empty one visible in a failure report, where it shows
    // as [].
    std::string joined;
    for (const auto& a : row.args) joined += "[" + a + "]";
    try {
      parseReplayArgs(row.args);
      // Reached only when the parser returned normally. Without this line a bad command line that
      // was accepted would pass unnoticed, since the checks below run only in the handler.
      ADD_FAILURE() << "accepted: " << joined;
    } catch (const ReplayError& e) {
      // Compares the full text rather than a part of it, so a change to the wording in the parser
      // has to be made in this table too.
      EXPECT_STREQ(e.what(), row.message) << joined;
    }
  }
}

TEST(ReplayArgs, NamesFramesInOrder) {
  // Numbers are padded with zeros to six digits, so sorting by name gives the order of the frames
  // up to 999999. A longer number is written in full rather than cut, as 1234567 shows.
  EXPECT_EQ(frameFileName(1), "frame-000001.png");
  EXPECT_EQ(frameFileName(60), "frame-000060.png");
  EXPECT_EQ(frameFileName(1234567), "frame-1234567.png");
}

TEST(ReplayArgs, HostOptionsFollowTheArguments) {
  const HeadlessHost::Options host = hostOptions(
      parseReplayArgs({"--second", "12", "--idle", "3", "--limit", "40", "--no-screen"}));
  EXPECT_EQ(host.second, 12);
  EXPECT_EQ(host.idleSeconds, 3.0);
  EXPECT_EQ(host.limitSeconds, 40.0);
  // The option is phrased as a negative and the host's field as a positive, so the value is
  // inverted on the way; the line below checks the same for the default.
  EXPECT_FALSE(host.colourScreen);
  EXPECT_TRUE(hostOptions(ReplayOptions{}).colourScreen);
}

// Runs the tool in a folder of its own under the test output folder.
class ReplayRun : public ScratchFolderTest {
 protected:
  // Keeps the status and both streams of the latest call in the fixture. The streams are new for
  // each call, so err_ never holds text from an earlier run, and tests can print it when a status
  // is wrong.
  int run(const Args& args) {
    std::ostringstream out, err;
    status_ = replayMain(args, out, err);
    out_ = out.str();
    err_ = err.str();
    return status_;
  }

  // Parses the file afresh on each call, so the result reflects the latest run that wrote it.
  // Malformed JSON throws, which fails the test.
  nlohmann::json state(const std::string& file) { return nlohmann::json::parse(readFile(file)); }

  // Before the first run this holds -1, a value none of the tests here expects from the tool.
  int status_ = -1;
  std::string out_, err_;
};

TEST_F(ReplayRun, HelpPrintsUsage) {
  EXPECT_EQ(run({"--help"}), 0);
  // Searching backwards from position 0 can match only at the start, so this asks whether the
  // output begins with the usage line.
  EXPECT_EQ(out_.rfind("Usage: orbiline-replay", 0), 0u) << out_;
  EXPECT_NE(out_.find("--keys-file"), std::string::npos);
  EXPECT_EQ(err_, "");
}

TEST_F(ReplayRun, BadArgumentsAndScriptsAreRefusedWithOneLineAndStatusTwo) {
  // The bad name is on the second line to show that positions count through the whole file, line
  // breaks included: "1" is character 1, {Enter} fills 2 to 8, the line break is 9, and {Entr}
  // therefore starts at 10.
  std::ofstream(path("bad.keys")) << "1{Enter}\n{Entr}\n";
  // The rows separate errors in the arguments, in the script text and in reading the script file.
  // A message about a script from a file also carries the file's path, while one about --keys does
  // not. Quoted text is cut to 40 characters followed by dots, and a line break inside it is shown
  // as \x0A.
  const struct {
    Args args;
    std::string message;
  } table[] = {
      {{"--second", "75"},
       "orbiline-replay: --second wants a whole number from 0 to 59, not '75'\n"},
      {{"--keys", "1{Entr}", "--state", path("s.json")},
       "orbiline-replay: key script: unknown key name {Entr} at character 2\n"},
      {{"--keys", "{pause:x}"},
       "orbiline-replay: key script: bad pause length 'x' at character 1\n"},
      {{"--keys", "1{Enter"}, "orbiline-replay: key script: '{' at character 2 is never closed\n"},
      {{"--keys-file", path("bad.keys")},
       "orbiline-replay: " + path("bad.keys") +
           ": key script: unknown key name {Entr} at character 10\n"},
      {{"--keys-file", path("missing.keys")},
       "orbiline-replay: cannot read key script '" + path("missing.keys") +
           "': No such file or directory\n"},
      // Only a file or a pipe is a script: a folder would read as empty, a
      // device such as /dev/zero as endless.
      {{"--keys-file", dir_.string()},
       "orbiline-replay: cannot read key script '" + dir_.string() + "': Is a directory\n"},
      {{"--keys-file", "/dev/zero"},
       "orbiline-replay: cannot read key script '/dev/zero': not a regular file or a pipe\n"},
      {{"--keys-file", path("long.keys")},
       "orbiline-replay: " + path("long.keys") +
           ": key script: longer than the limit of 16 MB (16777216 bytes)\n"},
      // What an error quotes is cut short and kept on its line.
      {{"--keys", "{" + std::string(1 << 20, 'x') + "}"},
       "orbiline-replay: key script: unknown key name {" + std::string(40, 'x') +
           "...} at character 1\n"},
      {{"--keys", "{Ent\ner}"},
       "orbiline-replay: key script: unknown key name {Ent\\x0Aer} at character 1\n"},
      {{"--second", std::string(1000, '9')},
       "orbiline-replay: --second wants a whole number from 0 to 59, not '" + std::string(40, '9') +
           "...'\n"},
  };
  // One byte over the limit, of keys that would all be good.
  std::ofstream(path("long.keys")) << std::string(kMaxKeyScriptBytes + 1, 'a');
  for (const auto& row : table) {
    EXPECT_EQ(run(row.args), 2) << row.message;
    // Exact equality also proves that there is one line only, ended by one line break, with
    // nothing printed before or after it.
    EXPECT_EQ(err_, row.message);
    EXPECT_EQ(out_, "");
  }
  // A refused script runs nothing and writes nothing.
  EXPECT_FALSE(fs::exists(path("s.json")));
}

// Every output is checked before the run starts: nothing runs, nothing is
// made, and the one line says which output and why.
TEST_F(ReplayRun, OutputsThatCannotBeWrittenAreRefusedBeforeTheRun) {
  // A plain file put where some rows need a folder, which gives "Not a directory" both for the
  // path itself and for a path below it.
  std::ofstream(path("file")) << "x";
  fs::create_directory(path("mixed"));
  // One proper frame beside a foreign file: the frame alone would make the folder acceptable, so
  // the refusal has to come from notes.txt.
  std::ofstream(path("mixed/frame-000001.png")) << "old";
  std::ofstream(path("mixed/notes.txt")) << "mine";
  std::ofstream(path("read-only.png")) << "old";
  fs::permissions(path("read-only.png"), fs::perms::owner_read);
  // This folder is deliberately not created. The last two rows name it beside an output that
  // cannot be written, and the loop checks that it still does not exist.
  const std::string frames = path("frames");
  const struct {
    Args outputs;
    std::string message;
  } table[] = {
      {{"--png", path("no/such/dir/x.png")},
       "cannot write '" + path("no/such/dir/x.png") + "': No such file or directory"},
      {{"--state", path("no/such/s.json")},
       "cannot write '" + path("no/such/s.json") + "': No such file or directory"},
      {{"--state", path("file/s.json")},
       "cannot write '" + path("file/s.json") + "': Not a directory"},
      {{"--png", dir_.string()}, "cannot write '" + dir_.string() + "': Is a directory"},
      {{"--frames", path("file")}, "cannot write '" + path("file") + "': Not a directory"},
      {{"--frames", path("file/frames")},
       "cannot write '" + path("file/frames") + "': Not a directory"},
      // A folder of anything but frames would lose it when the new frames
      // take its place.
      {{"--frames", path("mixed")},
       "the frames folder '" + path("mixed") +
           "' holds 'notes.txt', which is not a frame: --frames takes a new folder, an empty "
           "one or one of frames"},
      {{"--png", path("read-only.png")},
       "cannot write '" + path("read-only.png") + "': read-only file (--force replaces it)"},
      // The frames would have been written for the whole run first.
      {{"--frames", frames, "--png", path("none/x.png")},
       "cannot write '" + path("none/x.png") + "': No such file or directory"},
      {{"--frames", frames, "--state", path("none/s.json")},
       "cannot write '" + path("none/s.json") + "': No such file or directory"},
  };
  for (const auto& row : table) {
    // The script quits at the first menu, so a row that was wrongly accepted would end quickly
    // with status 0 instead of 2.
    Args args = {"--keys", "0{Enter}"};
    args.insert(args.end(), row.outputs.begin(), row.outputs.end());
    EXPECT_EQ(run(args), 2) << row.message;
    EXPECT_EQ(err_, "orbiline-replay: " + row.message + "\n");
    EXPECT_FALSE(fs::exists(frames)) << row.message;
  }
  EXPECT_EQ(readFile(path("mixed/notes.txt")), "mine");
  // Asked to, the tool replaces the read-only file, which stays read-only.
  EXPECT_EQ(run({"--keys", "0{Enter}", "--png", path("read-only.png"), "--force"}), 0) << err_;
  // The file held the text "old", which is no picture, so reading it as a PNG shows that its
  // contents really were replaced.
  EXPECT_TRUE(readPng(path("read-only.png")));
  EXPECT_EQ(fs::status(path("read-only.png")).permissions(), fs::perms::owner_read);
}

// One file named twice, however it is spelt, or an output that is the key
// script or lies in the frames folder, would lose bytes the run wrote or
// read: it is refused before anything is read or written.
TEST_F(ReplayRun, AFileNamedTwiceIsRefusedBeforeTheRun) {
  std::ofstream(path("run.keys")) << "0{Enter}";
  std::ofstream(path("old.png")) << "old";
  // The link's target is relative and is resolved from the folder that holds the link, so it leads
  // to the old.png beside it.
  fs::create_symlink("old.png", path("link.png"));
  fs::create_hard_link(path("old.png"), path("hard.png"));
  fs::create_directory(path("frames"));
  // Another spelling of new.json, by way of a dot and through the frames folder and back. The file
  // itself does not exist, so the two names must be recognised as one from their paths, not by
  // looking at a file.
  const std::string spelt = dir_.string() + "/./frames/../new.json";
  const struct {
    Args args;
    std::string message;
  } table[] = {
      {{"--png", path("x"), "--state", path("x")},
       "--png and --state name the same file '" + path("x") + "'"},
      {{"--png", path("new.json"), "--state", spelt},
       "--png and --state name the same file '" + spelt + "'"},
      {{"--png", path("link.png"), "--state", path("old.png")},
       "--png and --state name the same file '" + path("old.png") + "'"},
      {{"--png", path("hard.png"), "--state", path("old.png")},
       "--png and --state name the same file '" + path("old.png") + "'"},
      {{"--keys-file", path("run.keys"), "--png", path("run.keys")},
       "--keys-file and --png name the same file '" + path("run.keys") + "'"},
      {{"--keys-file", path("run.keys"), "--state", dir_.string() + "//run.keys"},
       "--keys-file and --state name the same file '" + dir_.string() + "//run.keys'"},
      {{"--frames", path("frames"), "--png", path("frames/last.png")},
       "--png '" + path("frames/last.png") + "' is inside the frames folder '" + path("frames") +
           "'"},
      {{"--frames", path("frames"), "--state", path("frames")},
       "--state and --frames name the same path '" + path("frames") + "'"},
  };
  // The message quotes the path as spelt for the second option it names. The row with link.png and
  // old.png, for example, reports old.png.
  for (const auto& row : table) {
    Args args = row.args;
    // Only rows without a script file are given a script here. Adding --keys to the others would
    // bring the error about giving both options, and the clash under test would not be reached.
    if (std::find(args.begin(), args.end(), "--keys-file") == args.end()) {
      args.insert(args.end(), {"--keys", "0{Enter}"});
    }
    EXPECT_EQ(run(args), 2) << row.message;
    EXPECT_EQ(err_, "orbiline-replay: " + row.message + "\n");
  }
  EXPECT_EQ(readFile(path("run.keys")), "0{Enter}");
  EXPECT_EQ(readFile(path("old.png")), "old");
  // The full listing shows that neither x nor new.json was made. It names only the top level, so
  // the frames folder is checked separately for being empty.
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"frames", "hard.png", "link.png", "old.png", "run.keys"}));
  EXPECT_TRUE(fs::is_empty(path("frames")));
}

// A write that fails after the run (here a full device) fails the run, and
// what the run made is removed again; what was there before stays, the old
// frames too, none of them overwritten.
TEST_F(ReplayRun, AFailedRunLeavesNothingNewBehind) {
  fs::create_directories(dir_ / "old-frames");
  // This name is the one the run gives its own first frame, so writing straight into the folder
  // would overwrite it; the contents are compared at the end for that reason.
  std::ofstream(path("old-frames/frame-000001.png")) << "old";
  std::ofstream(path("old-frames/frame-000500.png")) << "old";
  // On Linux /dev/full can be opened but refuses writes for lack of space. The error therefore
  // comes when the state is written, not from the checks made before the run.
  const Args args = {"--keys", "0{Enter}", "--png", path("x.png"), "--state", "/dev/full"};
  // The first folder already holds frames. The second does not exist and neither does its parent,
  // so the cleanup has to remove both levels it created.
  for (const std::string& frames : {path("old-frames"), path("new/frames")}) {
    Args withFrames = args;
    withFrames.insert(withFrames.end(), {"--frames", frames});
    EXPECT_EQ(run(withFrames), 2) << frames;
    EXPECT_EQ(err_, "orbiline-replay: cannot write '/dev/full': No space left on device\n");
  }
  // Lists everything below the scratch folder, so a stray picture, an empty new folder or a
  // temporary file would show up. Sorting is needed because directory iteration has no fixed
  // order.
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    left.push_back(fs::relative(entry.path(), dir_).string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"old-frames", "old-frames/frame-000001.png",
                                            "old-frames/frame-000500.png"}));
  EXPECT_EQ(readFile(path("old-frames/frame-000001.png")), "old");
}

// A second run into the same folder leaves its own frames and only those.
TEST_F(ReplayRun, ARunReplacesTheFramesOfTheLastWhole) {
  const std::string frames = path("frames");
  ASSERT_EQ(run({"--keys", "2{Enter}5{Enter}3{Enter}", "--frames", frames}), 0) << err_;
  // The distance from a directory iterator to the default-constructed end iterator is the number
  // of entries in the folder.
  const std::size_t first = std::distance(fs::directory_iterator(frames), fs::directory_iterator());
  // Spelt with a trailing slash, it is the same folder.
  ASSERT_EQ(run({"--keys", "0{Enter}", "--frames", frames + "/", "--state", path("s.json")}), 0)
      << err_;
  const auto shown = state(path("s.json"))["framesShown"].get<std::size_t>();
  // Guards the test itself: only if the second run shows fewer frames than the first could old
  // frames with higher numbers be left over for the next check to catch.
  ASSERT_LT(shown, first);
  EXPECT_EQ(std::distance(fs::directory_iterator(frames), fs::directory_iterator()), shown);
  EXPECT_TRUE(fs::exists(dir_ / "frames" / frameFileName(shown)));
  // Nothing of the swap is left beside the folder.
  EXPECT_EQ(entries(), (std::vector<std::string>{"frames", "s.json"}));
}

TEST_F(ReplayRun, ThroughTheMenuToTheInstructions) {
  // The script stops at the instructions, which wait for the space bar. With no keys left, the run
  // ends as idle there and that screen is what the state and the picture hold.
  ASSERT_EQ(run({"--keys", "1{Enter}5{Enter}3{Enter}", "--state", path("s.json"), "--png",
                 path("s.png")}),
            0)
      << err_;
  const nlohmann::json s = state(path("s.json"));
  EXPECT_EQ(s["end"], "idle");
  EXPECT_EQ(s["scriptStepsLeft"], 0);
  const std::vector<std::string> expected = {
      "=== You solve the maze ===",
      "",
      "",
      "Number of vertices (3 to 61)? 5",
      "",
      "",
      "Number of levels   (2 to 18)? 3",
      "",
      "After the maze is generated, use the",
      "arrow keys to move the flashing cursor.",
      "Work from the outside toward the",
      "inverted 'V' in the center.",
      "",
      "Press [S] to save (stack) your",
      "   current position.",
      "Press [R] to return to the most",
      "     recently stacked position.",
      "Press [Esc] to quit",
      "",
      "=== press <spacebar> to start === ",
      "",
      "",
      "",
      "",
      "",
  };
  ASSERT_EQ(s["text"].size(), 25u);
  for (std::size_t row = 0; row < expected.size(); ++row) {
    // Rows in the state keep their trailing blanks to the full 40 columns, so the shorter expected
    // text is padded to match.
    std::string want = expected[row];
    want.resize(40, ' ');
    EXPECT_EQ(s["text"][row], want) << "row " << row + 1;
  }
  EXPECT_EQ(s["tones"].size(), 0u);
  EXPECT_EQ(s["palette"], 1);
  EXPECT_EQ(s["terminal"], "");
  EXPECT_GT(s["virtualSeconds"].get<double>(), 1.0);  // the idle second at least
  EXPECT_GT(s["framesShown"].get<int>(), 60);

  // The picture holds the text in white on black, and nothing else.
  const auto png = readPng(path("s.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 320);
  EXPECT_EQ(png->height, 200);
  // Pixels equal to a default Rgb are skipped as background. A bright pixel with three equal
  // channels counts as white, and anything else, a dark grey included, counts as other and fails
  // the test.
  int white = 0, other = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const Rgb c = png->at(x, y);
      if (c == Rgb{}) continue;
      (c.r == c.g && c.g == c.b && c.r > 128 ? white : other)++;
    }
  }
  // A lower bound is enough to show that text was drawn; without it an entirely black picture
  // would pass the check on other colours.
  EXPECT_GT(white, 500);
  EXPECT_EQ(other, 0);
}

TEST_F(ReplayRun, IntoPlayAndBackToTheMenu) {
  // Space ends the instructions; Esc leaves play; the menu is shown again.
  ASSERT_EQ(
      run({"--second", "7", "--keys", "1{Enter}5{Enter}3{Enter} {Esc}", "--state", path("s.json")}),
      0)
      << err_;
  const nlohmann::json s = state(path("s.json"));
  EXPECT_EQ(s["end"], "idle");
  EXPECT_EQ(s["text"][0], "--------------- Orbiline -------------- ");
  // Indexes start at 0 and screen rows at 1, so this is row 14. Only the start is compared, which
  // leaves out the padding at the end.
  EXPECT_EQ(s["text"][13].get<std::string>().rfind("Orbiline options:", 0), 0u);
  EXPECT_EQ(s["text"][15].get<std::string>().rfind("       1) You solve the maze.", 0), 0u);
  EXPECT_EQ(s["text"][24].get<std::string>().rfind("Your choice (0-3): ", 0), 0u);
  EXPECT_EQ(s["palette"], 1);

  // The maze of 5 vertices and 3 levels is left behind in the state.
  EXPECT_EQ(s["shape"], (nlohmann::json{{"maxVertex", 4}, {"maxLevel", 2}, {"goalVertex", 2}}));
  ASSERT_EQ(s["grid"].size(), 3u);
  int bits = 0;
  for (const auto& level : s["grid"]) {
    ASSERT_EQ(level.size(), 5u);
    for (const auto& mask : level) {
      // An empty mask would be a cell with no way in or out, which cannot occur when every cell is
      // connected.
      EXPECT_NE(mask.get<int>(), 0);
      bits += std::popcount(static_cast<unsigned>(mask.get<int>()));
    }
  }
  // A perfect maze of 15 cells has 14 passages, each seen from both sides,
  // plus the goal's way into the centre.
  EXPECT_EQ(bits, 2 * 14 + 1);
  // The first index is the level and the second the vertex, so this is the goal cell of the shape
  // checked above.
  EXPECT_NE(s["grid"][2][2].get<int>() & 4, 0);
  // Three levels of cells need four rings of corners, one more than the levels. Each ring has six
  // entries for five vertices because the first corner is repeated at the end, which the loop
  // checks.
  ASSERT_EQ(s["cornerX"].size(), 4u);
  ASSERT_EQ(s["cornerY"].size(), 4u);
  for (int ring = 0; ring < 4; ++ring) {
    ASSERT_EQ(s["cornerX"][ring].size(), 6u);
    EXPECT_EQ(s["cornerX"][ring][5], s["cornerX"][ring][0]) << ring;
    EXPECT_EQ(s["cornerY"][ring][5], s["cornerY"][ring][0]) << ring;
  }
  EXPECT_GT(s["randomDraws"].get<int>(), 0);
}

TEST_F(ReplayRun, ARefusedChoiceBeepsAndZeroQuits) {
  // The pause puts one second between the refused choice and the answer that quits, and the run
  // still ends by quitting, not as idle.
  ASSERT_EQ(run({"--keys", "4{Enter}{pause:1}0{Enter}", "--state", path("s.json")}), 0) << err_;
  const nlohmann::json s = state(path("s.json"));
  EXPECT_EQ(s["end"], "quit");
  ASSERT_EQ(s["tones"].size(), 1u);
  EXPECT_EQ(s["tones"][0]["frequency"], 800.0);
  // Four divided by 18.2 is about 0.22 seconds. The small tolerance allows for the fraction's trip
  // through JSON text.
  EXPECT_NEAR(s["tones"][0]["duration"].get<double>(), 4 / 18.2, 1e-9);
  EXPECT_GT(s["tones"][0]["start"].get<double>(), 0.0);
}

TEST_F(ReplayRun, WithoutAColourScreenOnlyTheTwoLinesAppear) {
  // The run ends with status 1 and still writes the state, which the following checks depend on.
  ASSERT_EQ(run({"--no-screen", "--keys", "1{Enter}", "--state", path("s.json")}), 1) << err_;
  const nlohmann::json s = state(path("s.json"));
  EXPECT_EQ(s["end"], "noScreen");
  EXPECT_EQ(s["terminal"], "Must have Color/Graphics card!\nreturning to DOS\n");
  EXPECT_EQ(s["tones"].size(), 0u);
  // Both steps, the "1" and the Enter, are unused: the program ended without asking for a key.
  EXPECT_EQ(s["scriptStepsLeft"], 2);
}

TEST_F(ReplayRun, ARecordedScriptPlaysAtItsOwnSecondUnlessOneIsGiven) {
  const std::string keys = "2{Enter}9{Enter}4{Enter}";
  // The note in braces at the head of the file carries the second. It is not played as keys, which
  // is why the run must match one given the bare keys and --second 41.
  writeWholeFile(path("run.keys"), "{# second 41: recorded by orbiline}\n" + keys);
  // Runs the tool and returns a copy of the grid, so the next call may overwrite s.json without
  // changing a result already taken.
  const auto grid = [&](const Args& args) {
    EXPECT_EQ(run(args), 0) << err_;
    return state(path("s.json"))["grid"];
  };
  const auto recorded = grid({"--keys-file", path("run.keys"), "--state", path("s.json")});
  EXPECT_EQ(recorded, grid({"--second", "41", "--keys", keys, "--state", path("s.json")}));
  // Without a note and without --second the default of 0 applies, so the maze differs from the
  // recorded one. This also shows that the match above is not merely two equal mazes from any
  // second.
  EXPECT_NE(recorded, grid({"--keys", keys, "--state", path("s.json")}));
  // A second of 0 given on the command line wins over the note, although 0 is also the default.
  // The tool must therefore tell an option that was given from one left out, not just look at its
  // value.
  EXPECT_EQ(grid({"--second", "0", "--keys-file", path("run.keys"), "--state", path("s.json")}),
            grid({"--second", "0", "--keys", keys, "--state", path("s.json")}));
}

TEST_F(ReplayRun, TheLimitEndsAnEndlessShow) {
  // The idle time of 100 seconds is far beyond the limit of 5, so the limit has to be what stops
  // the show. Stopping this way still counts as success, status 0.
  ASSERT_EQ(run({"--keys", "3{Enter}", "--idle", "100", "--limit", "5", "--state", path("s.json")}),
            0)
      << err_;
  const nlohmann::json s = state(path("s.json"));
  EXPECT_EQ(s["end"], "limit");
  // The run may end up to one sixtieth of a second away from the limit rather than exactly on it.
  EXPECT_NEAR(s["virtualSeconds"].get<double>(), 5.0, 1.0 / 60);
}

TEST_F(ReplayRun, FramesAreWrittenOnePerShownFrame) {
  ASSERT_EQ(run({"--keys", "0{Enter}", "--frames", path("frames"), "--state", path("s.json")}), 0)
      << err_;
  const nlohmann::json s = state(path("s.json"));
  const auto shown = s["framesShown"].get<std::size_t>();
  ASSERT_GT(shown, 0u);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(path("frames"))) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, shown);
  // Numbering starts at 1, so the last file carries the count itself as its number. Together with
  // the equal count this rules out numbering that starts at 0.
  EXPECT_TRUE(fs::exists(dir_ / "frames" / frameFileName(shown)));
  const auto first = readPng((dir_ / "frames" / frameFileName(1)).string());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width, 320);
}

TEST_F(ReplayRun, SameArgumentsGiveTheSameBytes) {
  const std::string script = "2{Enter}6{Enter}4{Enter}{pause:0.5} ";
  // The two runs differ only in the names of their outputs, so any difference in the bytes comes
  // from the run and not from its arguments.
  for (const char* name : {"a", "b"}) {
    const std::string n = name;
    ASSERT_EQ(run({"--second", "33", "--keys", script, "--png", path(n + ".png"), "--state",
                   path(n + ".json"), "--frames", path(n + "-frames")}),
              0)
        << err_;
  }
  EXPECT_EQ(readFile(path("a.png")), readFile(path("b.png")));
  EXPECT_EQ(readFile(path("a.json")), readFile(path("b.json")));
  std::size_t compared = 0;
  for (const auto& entry : fs::directory_iterator(path("a-frames"))) {
    // Frames are matched by file name, because the two folders may be listed in different orders.
    const fs::path other = dir_ / "b-frames" / entry.path().filename();
    ASSERT_TRUE(fs::exists(other)) << other;
    EXPECT_EQ(readFile(entry.path().string()), readFile(other.string())) << other;
    ++compared;
  }
  // Without this an empty folder would skip the loop and the comparison would pass with nothing
  // compared.
  EXPECT_GT(compared, 0u);
  // Another second seeds other mazes.
  ASSERT_EQ(run({"--second", "34", "--keys", script, "--state", path("c.json")}), 0) << err_;
  // Compares the grids rather than the whole documents, so it is the maze itself that must differ
  // and not some other field.
  EXPECT_NE(state(path("a.json"))["grid"], state(path("c.json"))["grid"]);
}

}  // namespace
}  // namespace orbiline
