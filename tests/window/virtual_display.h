#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The start of a shell command that runs what follows it under a virtual
// display of its own, 1600x1000 at 24 bits. xvfb-run stops its server
// without waiting for it to end, and a server started at once on the number
// just freed was seen to lose its socket to the old one's exit ("cannot open
// the display"). So each case starts the search for a free number at one of
// its own, from its name, and each run of a case at the next one.
inline std::string virtual_display() {
  static unsigned runs = 0;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  const unsigned first = 100 + unsigned(std::hash<std::string>{}(name) % 800) + runs++;
  return "xvfb-run -n " + std::to_string(first) + " -a -s '-screen 0 1600x1000x24' ";
}
