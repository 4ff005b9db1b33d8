/*
 * Finds, loads and saves the file of personal bests. Loading comes first in a run, because it
 * decides through keepOut_ whether a later save may replace what is on disk. Failures come back as
 * one line in `problem` and not as exceptions from the file writing.
 */
#include "hosts/desktop/bests_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "io/output_file.h"

namespace orbiline::desktop {

std::string BestsFile::pathFor(const char* stateHome, const char* home) {
  std::string folder;
  // Only an absolute state folder counts; a relative one is passed over for the home folder.
  if (stateHome != nullptr && stateHome[0] == '/') {
    folder = stateHome;
  } else if (home != nullptr && *home != '\0') {
    folder = std::string(home) + "/.local/state";
  } else {
    return "";
  }
  return folder + "/orbiline/bests";
}

Bests BestsFile::load(std::string& problem) {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return {};
  std::ifstream file(path_, std::ios::binary);
  if (!file) {
    keepOut_ = true;
    problem = "cannot read the bests in '" + path_ + "': " + std::strerror(errno);
    return {};
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int badLine = 0;
  if (std::optional<Bests> bests = Bests::read(text, &badLine)) return *bests;
  // Set aside whole, under a name of its own, so nothing of it is lost.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string aside = path_ + ".damaged-" + stamp;
  std::filesystem::rename(path_, aside, ec);
  // When the rename fails the damaged file is still at path_, so saving is barred for as long as
  // this object lives; after a successful rename the path is free again.
  keepOut_ = static_cast<bool>(ec);
  problem = "the bests in '" + path_ + "' are damaged (line " + std::to_string(badLine) + ")" +
            (ec ? "; they are left as they are" : "; kept as '" + aside + "'") +
            ", and new bests start afresh";
  return {};
}

bool BestsFile::save(const Bests& bests, std::string& problem) const {
  if (keepOut_) {
    problem = "the bests are not written over '" + path_ + "', which could not be read";
    return false;
  }
  // The result in ec is not looked at: the write that follows decides whether the save succeeded.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  try {
    writeWholeFile(path_, bests.text());
    return true;
  } catch (const OutputFileError& e) {
    problem = e.what();
    return false;
  }
}

}  // namespace orbiline::desktop
