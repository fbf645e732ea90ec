// The real window under a virtual display: kestrune itself, and the probe
// program whose page drives the command channel.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>

#include "testing/command_output.h"
#include "virtual_display.h"

namespace {

using nlohmann::json;
using tallyvane::test_support::command_output;
using Window = OnVirtualDisplay;

struct DisplayRun {
  std::string report;  // everything check_window.sh printed

  bool has_line(std::string_view line) const { return report.find(fmt(line)) != std::string::npos; }
  static std::string fmt(std::string_view line) { return "\n" + std::string(line) + "\n"; }

  // The colour count of the screenshot, 0 when none was taken.
  long colours() const {
    auto at = report.find("COLOURS ");
    return at == std::string::npos ? 0 : std::stol(report.substr(at + 8));
  }
  // The data-sync indicator's coloured pixels and how many of them show the
  // colour asked for, from the line `tag` ("INDICATOR" after the start-up
  // check, "FORCED" after the forced update); {0, 0} when it was not measured.
  std::pair<long, long> indicator(std::string_view tag = "INDICATOR") const {
    const std::string start = "\n" + std::string(tag) + " ";
    auto at = report.find(start);
    if (at == std::string::npos) return {0, 0};
    std::istringstream counts(report.substr(at + start.size()));
    long coloured = 0, showing = 0;
    counts >> coloured >> showing;
    return {coloured, showing};
  }
  json probe() const {
    auto at = report.find("\nPROBE ");
    if (at == std::string::npos) return nullptr;
    auto end = report.find('\n', at + 1);
    return json::parse(report.substr(at + 7, end - at - 7), nullptr, false);
  }
};

// With `indicator_colour` ("R,G,B"), the script also measures the data-sync
// indicator against that colour.
// `display` starts the command on the case's display (OnVirtualDisplay::on_display).
DisplayRun run_in_display(const std::string& display, const char* program, const std::string& shot_name,
                          const char* mode, const std::string& indicator_colour = "") {
  std::filesystem::create_directories(WINDOW_TEST_OUTPUT);
  std::string shot = std::string(WINDOW_TEST_OUTPUT) + "/" + shot_name;
  std::string command = std::string("cd ") + WINDOW_TEST_OUTPUT + " && " + display + CHECK_WINDOW_SCRIPT + " " +
                        program + " " + shot + " " + mode + " " + indicator_colour + " 2>&1";
  return DisplayRun{"\n" + command_output(command)};
}

std::string run_command(const std::string& command) {
  return "\n" + command_output(command + " 2>&1; echo \"EXIT $?\"");
}

TEST_F(Window, KestruneOpensItsWindowWithThePage) {
  DisplayRun run = run_in_display(on_display(), KESTRUNE_PROGRAM, "kestrune.png", "stop");
  EXPECT_TRUE(run.has_line("SIZE 1200 800")) << run.report;
  EXPECT_TRUE(run.has_line("MINSIZE 800 600")) << run.report;
  EXPECT_TRUE(run.has_line("ICON 32 32")) << run.report;
  // A blank or single-coloured screen means the page did not render.
  EXPECT_GT(run.colours(), 16) << run.report;
  EXPECT_TRUE(run.has_line("STOPPED")) << run.report;
  EXPECT_EQ(run.report.find("Failed to setup app"), std::string::npos) << run.report;
}

// The tests have no network, so every game's download fails and the run
// stores nothing: the start-up check fails, which shows the indicator "error"
// in #f44336. A click on it forces an update, which fails alike and shows
// "error" again. The chart glyph must be drawn in that colour, not as a
// colour emoji.
TEST_F(Window, TheDataIndicatorShowsTheStateTheStartUpCheckReachesInItsColour) {
  DisplayRun run = run_in_display(on_display(), KESTRUNE_PROGRAM, "kestrune-data-status.png", "stop", "244,67,54");
  EXPECT_EQ(run.report.find("TIMED OUT waiting for "), std::string::npos) << run.report;
  for (std::string_view tag : {"INDICATOR", "FORCED"}) {
    auto [coloured, showing] = run.indicator(tag);
    EXPECT_GE(coloured, 20) << tag << run.report;
    EXPECT_GE(showing * 10, coloured * 6) << tag << run.report;
  }
  const std::string completed = "\n[DataUpdate] Data update completed. Total records updated: 0\n";
  auto started_up = run.report.find(completed);
  EXPECT_NE(started_up, std::string::npos) << run.report;
  auto forced = run.report.find("\n[DataUpdate] Force data update requested\n");
  ASSERT_NE(forced, std::string::npos) << run.report;
  EXPECT_LT(started_up, forced) << run.report;
  EXPECT_NE(run.report.find(completed, forced), std::string::npos) << run.report;
}

TEST_F(Window, StartUpFailuresEndWithExitCode101) {
  std::string no_display = run_command(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + KESTRUNE_PROGRAM);
  EXPECT_NE(no_display.find("\nFailed to setup app: cannot open the display\n"), std::string::npos) << no_display;
  EXPECT_NE(no_display.find("\nEXIT 101\n"), std::string::npos) << no_display;

  std::string failed_hook = run_command(on_display() + WINDOW_PROBE_PROGRAM + " --failing-setup");
  EXPECT_NE(failed_hook.find("Failed to setup app: the probe's setup hook failed\n"), std::string::npos) << failed_hook;
  EXPECT_NE(failed_hook.find("\nEXIT 101\n"), std::string::npos) << failed_hook;
}

TEST_F(Window, ThePageReachesTheHostAndTheProgramThroughTheChannel) {
  DisplayRun run = run_in_display(on_display(), WINDOW_PROBE_PROGRAM, "probe.png", "wait");
  EXPECT_TRUE(run.has_line("SIZE 1200 800")) << run.report;
  EXPECT_GT(run.colours(), 16) << run.report;
  // The page closed its own window through "plugin:window|close".
  EXPECT_TRUE(run.has_line("EXIT 0")) << run.report;
  EXPECT_FALSE(run.has_line("STOPPED")) << run.report;

  const json probe = run.probe();
  ASSERT_TRUE(probe.is_object()) << run.report;
  auto outcome = [&](const char* name, const char* kind) {
    return probe.contains(name) && probe[name].contains(kind) ? probe[name][kind] : json("missing");
  };
  auto ok = [&](const char* name) { return outcome(name, "ok"); };
  auto err = [&](const char* name) { return outcome(name, "err"); };
  EXPECT_EQ(ok("version"), "0.0.8");
  EXPECT_EQ(ok("apiVersion"), "0.0.8");
  EXPECT_EQ(ok("name"), "Tallyvane");
  EXPECT_EQ(ok("title"), "Tallyvane");
  EXPECT_EQ(ok("innerSize"), (json{{"width", 1200}, {"height", 800}}));
  EXPECT_EQ(ok("scaleFactor"), 1.0);
  EXPECT_EQ(ok("isMaximized"), false);
  EXPECT_EQ(ok("isVisible"), true);
  EXPECT_EQ(err("otherWindow"), "Window settings not found");
  EXPECT_EQ(err("setTitle"), "Command plugin:window|set_title not allowed for window main");
  EXPECT_EQ(err("dialog"), "Command plugin:dialog|message not allowed for window main");
  EXPECT_EQ(err("shellExecute"), "Command plugin:shell|execute not allowed for window main");
  EXPECT_EQ(err("notProvided"), "Command plugin:tray|new is permitted but not provided by this application");
  EXPECT_EQ(err("shellFile"), "Failed to open file:///etc/passwd: only http, https and mailto addresses are opened");
  EXPECT_EQ(err("unknown"), "Command get_lottery_type not found");
  EXPECT_EQ(err("emptyName"), "Command  not found");
  // The text goes on past the NUL byte of the name.
  EXPECT_EQ(err("nulName"), std::string("Command get_lottery_type\0s not found", 36));
  EXPECT_EQ(ok("echo"), (json{{"value", {1, "\u4e2d\u6587", nullptr}}}));
  EXPECT_EQ(ok("echoDefault"), json::object());
  // A nested frame has no bridge, and its message without the token is refused.
  EXPECT_EQ(probe["frame"]["bridge"], "undefined");
  EXPECT_EQ(probe["frame"]["frame"]["err"],
            "IPC message refused: only the application's own page in window main may send commands");
  // The served policy carries the script hash, which turns off inline scripts.
  EXPECT_EQ(probe["inlineScriptRan"], false);
  EXPECT_EQ(probe["hostIpcFrozen"], true);
  EXPECT_EQ(probe["loads"], 2);
  // The first load's call that was still out when it reloaded was answered
  // to the gone page, and the new page's calls went on.
  EXPECT_EQ(ok("heldReleased"), true);
  EXPECT_EQ(probe["hostApiMembers"], (json{"app", "window", "dialog", "shell", "updater"}));
  EXPECT_EQ(probe["location"], "tallyvane://localhost/index.html");
}

}  // namespace
