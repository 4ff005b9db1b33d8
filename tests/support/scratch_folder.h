#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace orbiline {

// Each test in a folder of its own under the test output folder, emptied as
// the test starts, so what a test leaves behind is all that is in it (and
// stays there to look at after a failure).
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // The names in the folder, sorted.
  std::vector<std::string> entries() const;

  std::filesystem::path dir_;
};

// The whole of a file as bytes; "" when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace orbiline
