// The real window over a data.db of known content: the sidebar lists the
// seven games with the counts stored in the file, choosing one loads and
// shows its table, and F5 and Ctrl+R reload the page. And the window where no
// data.db can be found: the sidebar shows why, and no sample games or draws
// stand in for the missing file. And the window started with standard error
// on a full disk or closed. Screenshots stay in test-output/window/data,
// test-output/window/reload, test-output/window/no-data and
// test-output/window/stderr-full and stderr-closed.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "state/database/location.h"
#include "testing/command_output.h"
#include "virtual_display.h"

namespace {

namespace fs = std::filesystem;
using tallyvane::test_support::command_output;
using DataWindow = OnVirtualDisplay;

struct Game {
  const char* code;
  int draws;
  int balls;
};
// Distinct counts, so the log names exactly which game was read.
constexpr Game kGames[] = {{"ssq", 12, 7}, {"dlt", 11, 7}, {"fc3d", 10, 3}, {"p3", 9, 3},
                           {"p5", 8, 5},   {"qxc", 7, 7},  {"kl8", 6, 20}};

void fill(const fs::path& db_path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
  for (const Game& game : kGames) {
    for (int draw = 1; draw <= game.draws; ++draw) {
      std::string numbers = "[";
      for (int ball = 0; ball < game.balls; ++ball)
        numbers += (ball ? "," : "") + std::to_string((draw + ball) % 10 + 1);
      numbers += "]";
      char period[32], date[32];
      std::snprintf(period, sizeof period, "2024%03d", draw);
      std::snprintf(date, sizeof date, "2024-01-%02d", draw);
      std::string sql = std::string("INSERT INTO ") + game.code + " (period, draw_date, numbers) VALUES ('" + period +
                        "', '" + date + "', '" + numbers + "')";
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    }
  }
  sqlite3_close(db);
}

long reported(const std::string& report, const std::string& name) {
  auto at = report.find("\n" + name + " ");
  if (at == std::string::npos) return -1;
  return std::stol(report.substr(at + name.size() + 2));
}

// A fresh folder `name` of the test output with a filled data.db in it.
fs::path folder_with_data(const char* name) {
  const fs::path out = fs::path(WINDOW_TEST_OUTPUT) / name;
  fs::remove_all(out);
  fs::create_directories(out);
  EXPECT_EQ(std::system((std::string(PREPARE_DB_SCRIPT) + " " + (out / "data.db").string()).c_str()), 0);
  fill(out / "data.db");
  return out;
}

TEST_F(DataWindow, ListsTheGamesFromTheFileAndShowsTheChosenTable) {
  const fs::path out = folder_with_data("data");
  ASSERT_FALSE(::testing::Test::HasFailure());

  // 双色球 is the third entry of the sidebar. Its table shows six red balls
  // and one blue ball a draw; a few of each are enough to tell it painted.
  constexpr long kRedPixels = 5000, kBluePixels = 1000;
  const std::string report = command_output("cd " + out.string() + " && " + on_display() + CHECK_DATA_WINDOW_SCRIPT +
                                            " " + KESTRUNE_PROGRAM + " " + out.string() + " 77 225 " +
                                            std::to_string(kRedPixels) + " " + std::to_string(kBluePixels) + " 2>&1");

  EXPECT_NE(report.find("Found database at: \"data.db\""), std::string::npos) << report;
  EXPECT_NE(report.find("\nLoaded 7 lottery types\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nLoading ssq records from database (page 1, sort_desc: true)\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\nLoaded 12 records, total: 12\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("NO WINDOW"), std::string::npos) << report;
  EXPECT_EQ(report.find("TIMED OUT waiting for "), std::string::npos) << report;
  // The main area shows the table's balls (the sidebar's own red icon and
  // highlighted row lie outside it).
  auto at = report.find("\nBALLS ");
  ASSERT_NE(at, std::string::npos) << report;
  std::istringstream balls(report.substr(at + 7));
  long red = 0, blue = 0;
  balls >> red >> blue;
  EXPECT_GE(red, kRedPixels) << report;
  EXPECT_GE(blue, kBluePixels) << report;
}

// F5 and Ctrl+R run the page's whole start-up again: the game list and,
// after the update check, the data check; the page then works as before.
TEST_F(DataWindow, ReloadsOnF5AndCtrlRAndRunsItsStartUpAgain) {
  const fs::path out = folder_with_data("reload");
  ASSERT_FALSE(::testing::Test::HasFailure());

  // 福彩3D is the first entry of the sidebar: three green balls a draw.
  constexpr int kFirstRowY = 133;
  constexpr long kGreenPixels = 3000;
  const std::string report = command_output("cd " + out.string() + " && " + on_display() + CHECK_RELOAD_WINDOW_SCRIPT +
                                            " " + KESTRUNE_PROGRAM + " " + out.string() + " 77 " +
                                            std::to_string(kFirstRowY) + " " + std::to_string(kGreenPixels) + " 2>&1");

  EXPECT_EQ(report.find("NO WINDOW"), std::string::npos) << report;
  EXPECT_EQ(report.find("TIMED OUT waiting for "), std::string::npos) << report;
  // Each key loaded the page once more: one more game list and data check.
  EXPECT_NE(report.find("\nRELOADED F5 2 2\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nRELOADED ctrl+r 3 3\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nLoading fc3d records from database (page 1, sort_desc: true)\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\nLoaded 10 records, total: 10\n"), std::string::npos) << report;
  EXPECT_GE(reported(report, "BALLS"), kGreenPixels) << report;
}

// Started where its log lines cannot be written, the window works as it
// always does: the game list from data.db, and the draws of the game chosen.
// `display` starts the command on the case's display, `standard_error` is what
// start_program.sh takes as program_stderr.
void expect_a_working_window(const std::string& display, const std::string& standard_error) {
  const fs::path out = folder_with_data(("stderr-" + standard_error).c_str());
  ASSERT_FALSE(::testing::Test::HasFailure());

  // 福彩3D is the first entry of the sidebar: three green balls a draw. A
  // failure text in place of the games would reach past kMessageRight.
  constexpr int kFirstRowY = 133, kRowStep = 46, kMessageRight = 180;
  constexpr long kGreenPixels = 3000;
  const std::string report = command_output("cd " + out.string() + " && program_stderr=" + standard_error + " " +
                                            display + CHECK_STANDARD_ERROR_WINDOW_SCRIPT + " " + KESTRUNE_PROGRAM +
                                            " " + out.string() + " " + std::to_string(kFirstRowY) + " " +
                                            std::to_string(kRowStep) + " " + std::to_string(kGreenPixels) + " 2>&1");

  EXPECT_EQ(report.find("NO WINDOW"), std::string::npos) << report;
  EXPECT_EQ(report.find("TIMED OUT waiting for "), std::string::npos) << report;
  EXPECT_EQ(reported(report, "BADGES"), 7) << report;
  const long first_entry_right = reported(report, "FIRST_ENTRY_RIGHT");
  EXPECT_GT(first_entry_right, 0) << report;
  EXPECT_LT(first_entry_right, kMessageRight) << report;
  EXPECT_GE(reported(report, "BALLS"), kGreenPixels) << report;
}

// Standard error a log file on a full disk.
TEST_F(DataWindow, WorksWithStandardErrorOnAFullDisk) { expect_a_working_window(on_display(), "full"); }

// Started without standard error, as some launchers start a program.
TEST_F(DataWindow, WorksWithoutStandardError) { expect_a_working_window(on_display(), "closed"); }

TEST_F(DataWindow, WithoutADatabaseShowsWhyAndNoSampleGamesOrDraws) {
  const fs::path out = fs::path(WINDOW_TEST_OUTPUT) / "no-data";
  fs::remove_all(out);
  // Two levels down, so that every relative place the program looks in lies
  // inside this fresh folder.
  const fs::path folder = out / "up" / "run";
  fs::create_directories(folder);
  for (const fs::path& candidate : tallyvane::database::database_candidates([] { return fs::path(KESTRUNE_PROGRAM); }))
    ASSERT_FALSE(fs::exists(folder / candidate)) << folder / candidate;

  // The game list's rows are centred 133, 179, ... pixels down; the message
  // reaches further right than "暂无数据" or "加载中..." would, and the chart
  // entry lies 101 below it once it stands in for the games.
  constexpr int kFirstRowY = 133, kRowStep = 46, kMessageRight = 180, kChartRowY = kFirstRowY + 101;
  const std::string report = command_output("cd " + folder.string() + " && " + on_display() +
                                            CHECK_NO_DATA_WINDOW_SCRIPT + " " + KESTRUNE_PROGRAM + " " + out.string() +
                                            " " + std::to_string(kFirstRowY) + " " + std::to_string(kRowStep) + " " +
                                            std::to_string(kMessageRight) + " " + std::to_string(kChartRowY) + " 2>&1");

  EXPECT_EQ(report.find("NO WINDOW"), std::string::npos) << report;
  EXPECT_EQ(report.find("TIMED OUT waiting for "), std::string::npos) << report;
  EXPECT_EQ(report.find("Found database at:"), std::string::npos) << report;
  // The sidebar shows the message where the games would be, and no count.
  EXPECT_GE(reported(report, "FIRST_ENTRY_RIGHT"), kMessageRight) << report;
  EXPECT_EQ(reported(report, "BADGES"), 0) << report;
  // Where the first game would be there is nothing to choose: the main area
  // keeps its welcome card and shows no draw.
  EXPECT_EQ(reported(report, "MAIN_CHANGED"), 0) << report;
  EXPECT_EQ(reported(report, "BALLS"), 0) << report;
}

}  // namespace
