/*
 * Gives each test an empty folder named by suite and test, and reads back what the test left
 * there.
 */
#include "support/scratch_folder.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace orbiline {

namespace fs = std::filesystem;

void ScratchFolderTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir_ = fs::path(ORBILINE_TEST_OUTPUT_DIR) / info->test_suite_name() / info->name();
  // A folder that does not exist yet is no error here, so a first run works too.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

std::vector<std::string> ScratchFolderTest::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order; sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace orbiline
