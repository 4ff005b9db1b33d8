/*
 * Runs query strings through readPageSettings and compares the result with a full PageSettings
 * that starts from the defaults and has just the expected fields changed. A value that is refused
 * therefore must leave its field at the default, and a change to some other field fails the case
 * too.
 */
#include "hosts/common/page_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace orbiline {
namespace {

TEST(PageSettings, ReadsTheSecondAndTheLookAndLeavesWhatItCannotReadAtItsDefault) {
  const auto with = [](auto change) {
    PageSettings s;
    change(s);
    return s;
  };
  const struct {
    std::string query;
    PageSettings expected;
  } cases[] = {
      {"", {}},
      {"monitor=colour&calm=0", {}},
      {"second=7", with([](auto& s) { s.second = 7; })},
      {"?second=0&monitor=green",
       with([](auto& s) { s.second = 0, s.look.monitor = Monitor::Green; })},
      {"calm=1&monitor=gray", with([](auto& s) {
         // The spelling gray is read as Monitor::Grey.
         s.look = {Monitor::Grey, true};
       })},
      {"monitor=amber&calm=1&second=59", with([](auto& s) {
         s.second = 59, s.look = {Monitor::Amber, true};
       })},
      // The address is anyone's to write: what is not understood is left alone.
      {"second=60", {}},
      {"second=-1&calm=yes&monitor=blue", {}},
      {"second=007", {}},
      {"second=7x&bogus=1&&=&monitor", {}},
      {"monitor=green&monitor=nonsense", with([](auto& s) { s.look.monitor = Monitor::Green; })},
  };
  for (const auto& c : cases) EXPECT_EQ(readPageSettings(c.query), c.expected) << c.query;
}

}  // namespace
}  // namespace orbiline
