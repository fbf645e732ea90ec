#include "testing/virtual_display.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <optional>
#include <string>

#include "testing/command_output.h"

namespace tallyvane::test_support {
namespace {

// What `command` printed, then "EXIT <its exit code>".
std::string output_of(const std::string& command) { return command_output(command + " 2>&1; echo \"EXIT $?\""); }

std::string display_info(const std::string& name) { return output_of("xdpyinfo -display " + name); }

// Two at once, as two cases run at the same time start them: each has a
// number of its own, takes a client the moment it is handed over, and has
// ended, reaped, when its owner is gone.
TEST(VirtualDisplay, EachIsItsOwnTakesClientsAtOnceAndEndsWithItsOwner) {
  std::optional<VirtualDisplay> first, second;
  {
    auto started = VirtualDisplay::start();
    ASSERT_TRUE(started.has_value()) << started.error();
    first.emplace(std::move(*started));
  }
  {
    auto started = VirtualDisplay::start();
    ASSERT_TRUE(started.has_value()) << started.error();
    second.emplace(std::move(*started));
  }
  EXPECT_NE(first->name(), second->name());
  for (const VirtualDisplay* display : {&*first, &*second}) {
    const std::string info = display_info(display->name());
    EXPECT_NE(info.find("\nEXIT 0"), std::string::npos) << display->name() << info;
    EXPECT_NE(info.find("dimensions:    1600x1000 pixels"), std::string::npos) << info;
    EXPECT_NE(info.find("depth of root window:    24 planes"), std::string::npos) << info;
  }

  const pid_t pid = first->server_pid();
  ASSERT_EQ(::kill(pid, 0), 0);
  first.reset();
  // Waited for, not only signalled: not even a zombie answers.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_NE(display_info(second->name()).find("\nEXIT 0"), std::string::npos) << second->name();
}

// A server that resets once its last client leaves drops a client that is
// connecting meanwhile, as a program does while a window search comes and
// goes. A reset also clears the root window's properties, which shows it
// without a race: what one client set there is still there for the next.
TEST(VirtualDisplay, ALeavingLastClientDoesNotResetIt) {
  auto display = VirtualDisplay::start();
  ASSERT_TRUE(display.has_value()) << display.error();
  const std::string on = "xprop -display " + display->name() + " -root ";
  const std::string set = output_of(on + "-f TALLYVANE_MARK 8s -set TALLYVANE_MARK kept");
  ASSERT_NE(set.find("EXIT 0"), std::string::npos) << set;
  const std::string read = output_of(on + "TALLYVANE_MARK");
  EXPECT_NE(read.find("TALLYVANE_MARK(STRING) = \"kept\""), std::string::npos) << read;
}

TEST(VirtualDisplay, AServerThatDoesNotStartIsReportedWithWhatEachTryMet) {
  struct Case {
    const char* server;
    const char* met;
  };
  for (const Case& c : {Case{"false", "ended before it accepted connections (exit code 1); its output: (none)"},
                        Case{"tallyvane-no-such-server", "(exit code 127); its output: the server could not be run"}}) {
    auto started = VirtualDisplay::start(c.server);
    ASSERT_FALSE(started.has_value()) << c.server;
    const std::string& error = started.error();
    EXPECT_EQ(error.rfind(std::string(c.server) + " did not start in 3 tries:\ntry 1: ", 0), 0) << error;
    // Each of the three tries met the same.
    int met = 0;
    for (auto at = error.find(c.met); at != std::string::npos; at = error.find(c.met, at + 1)) ++met;
    EXPECT_EQ(met, 3) << error;
    EXPECT_NE(error.find("\ntry 3: "), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tallyvane::test_support
