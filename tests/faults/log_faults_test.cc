// Commands whose log lines cannot be written: standard error on a full disk,
// or on a pipe whose reader has gone away. Each answers and stores exactly
// what it answers and stores with a working standard error.
#include <gtest/gtest.h>

#include <regex>

#include "draw_server.h"
#include "fault_fixture.h"
#include "platform/log/testing/standard_error.h"
#include "testing/read_file.h"
#include "testing/temp_dir.h"

namespace tallyvane::faults {
namespace {

using namespace std::chrono_literals;
using logging::testing::ScopedStandardError;
using logging::testing::StandardError;
using nlohmann::json;
using test_support::read_file;

constexpr StandardError kFailingPlaces[] = {StandardError::FullDisk, StandardError::ClosedPipe};

struct Outcome {
  std::vector<app::Reply> answers;
  std::map<std::string, Rows> stored;
};

// What data.db holds, with the times the rows were written (created_at,
// last_sync) left out: they differ from run to run.
std::map<std::string, Rows> stored_rows(const std::filesystem::path& data_db) {
  static const std::regex kTime(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)");
  std::map<std::string, Rows> tables = contents(data_db);
  for (auto& [table, rows] : tables) {
    for (auto& row : rows) {
      for (std::string& value : row)
        if (std::regex_match(value, kTime)) value = "<time>";
    }
  }
  return tables;
}

// The game list and two pages, through the program's own dispatcher, over a
// new data.db of three draws a game in the current directory.
Outcome query_commands(StandardError place, const std::filesystem::path& log_file = {}) {
  test_support::CurrentTempDir scratch;
  create_database_with_draws("data.db");
  Outcome outcome;
  {
    ScopedStandardError redirected(place, log_file.string());
    CommandChannel channel;
    outcome.answers.push_back(channel.answer("get_lottery_types", json::object()));
    for (const char* game : {"p3", "kl8"}) {
      outcome.answers.push_back(channel.answer(
          "get_lottery_records", json{{"lotteryType", game}, {"page", 1}, {"pageSize", 2}, {"sortDesc", true}}));
    }
  }
  outcome.stored = stored_rows(scratch.path() / "data.db");
  return outcome;
}

// A synchronisation against a loopback server of four new draws a game, with
// the program's own log writer, over a new data.db of three draws a game.
Outcome synchronisation(StandardError place, const std::filesystem::path& log_file = {}) {
  test_support::CurrentTempDir scratch;
  create_database_with_draws("data.db");
  DrawServer server;
  for (const LotterySource& source : LOTTERY_SOURCES)
    server.put_file(std::string(source.file_name), result_file(source.code, 4, 2024001));
  data_update::detail::SyncSettings settings;
  settings.base_url = server.url();
  settings.pause = 1ms;
  // Only ends a hang.
  settings.request_timeout = 120s;
  Outcome outcome;
  {
    ScopedStandardError redirected(place, log_file.string());
    outcome.answers.push_back(tasks::run_to_end(data_update::detail::check_data_update(settings)));
  }
  outcome.stored = stored_rows(scratch.path() / "data.db");
  return outcome;
}

TEST(LogLinesThatCannotBeWritten, ChangeNoQueryAnswer) {
  test_support::TempDir logs;
  const Outcome working = query_commands(StandardError::File, logs / "stderr.log");
  ASSERT_EQ(working.answers.size(), 3u);
  for (const app::Reply& answer : working.answers) ASSERT_TRUE(answer.has_value()) << answer.error();
  EXPECT_EQ(read_file(logs / "stderr.log"),
            "Found database at: \"data.db\"\n"
            "Loading lottery types from database...\n"
            "Loaded 7 lottery types\n"
            "Loading p3 records from database (page 1, sort_desc: true)\n"
            "Loaded 2 records, total: 3\n"
            "Loading kl8 records from database (page 1, sort_desc: true)\n"
            "Loaded 2 records, total: 3\n");

  for (StandardError place : kFailingPlaces) {
    SCOPED_TRACE(logging::testing::name(place));
    const Outcome failing = query_commands(place);
    EXPECT_EQ(failing.answers, working.answers);
    EXPECT_EQ(failing.stored, working.stored);
  }
}

TEST(LogLinesThatCannotBeWritten, ChangeNoSynchronisationAnswerOrRow) {
  test_support::TempDir logs;
  const Outcome working = synchronisation(StandardError::File, logs / "stderr.log");
  ASSERT_EQ(working.answers, std::vector<app::Reply>{app::Reply("true")});
  ASSERT_EQ(working.stored.at("sync_status").size(), LOTTERY_SOURCES.size());
  const std::string logged = read_file(logs / "stderr.log");
  EXPECT_TRUE(logged.starts_with("[DataUpdate] Starting data update from " + std::string("http://127.0.0.1:")))
      << logged;
  EXPECT_NE(logged.find("\n[DataUpdate] Data update completed. Total records updated: 28\n"), std::string::npos)
      << logged;

  for (StandardError place : kFailingPlaces) {
    SCOPED_TRACE(logging::testing::name(place));
    const Outcome failing = synchronisation(place);
    EXPECT_EQ(failing.answers, working.answers);
    EXPECT_EQ(failing.stored, working.stored);
  }
}

}  // namespace
}  // namespace tallyvane::faults
