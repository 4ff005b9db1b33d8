#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/picture.h"

namespace orbiline {

// Compares a picture, in the colours of its palette, with the golden PNG
// tests/golden/<name>.png.  On a mismatch (or a missing golden) the actual
// picture and a copy of the expected one are written to the test output
// directory as <name>.actual.png and <name>.expected.png.  With
// ORBILINE_UPDATE_GOLDEN=1 in the environment the golden is rewritten
// instead and the comparison passes.
::testing::AssertionResult matchesGolden(const Picture& picture, const std::string& name);

}  // namespace orbiline
