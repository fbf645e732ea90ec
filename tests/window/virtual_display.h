#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "testing/virtual_display.h"

// The fixture of the real-window cases: each case has a virtual display of
// its own, ready before the case starts and ended, and waited for, once it
// ends, whatever its outcome. A display that cannot be started fails the case
// as that, before any program runs.
class OnVirtualDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = tallyvane::test_support::VirtualDisplay::start();
    ASSERT_TRUE(started.has_value()) << "The virtual display could not be started: " << started.error();
    display_.emplace(std::move(*started));
  }

  // The start of a shell command that runs what follows it on the case's
  // display; the status of the command is its program's own.
  std::string on_display() const { return "env -u WAYLAND_DISPLAY DISPLAY=" + display_->name() + " "; }

 private:
  std::optional<tallyvane::test_support::VirtualDisplay> display_;
};
