/*
 * Tests the query commands end to end against a real SQLite file in a temporary tree. Each test
 * checks the reply and the exact text logged to standard error. The fixture's DbState lives for
 * the whole test, so the first successful search logs "Found database at" and later calls reuse
 * the cached path silently. Each test enters the deep working folder with ScopedCurrentDirectory,
 * so the database is found as the relative "data.db".
 */
#include "commands/lottery/commands.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/lottery/testing/command_runner.h"
#include "state/database/testing/fixture.h"
#include "testing/temp_dir.h"

namespace tallyvane::lottery {
namespace {

using database::testing::exec;
using database::testing::ScopedCurrentDirectory;
using test_support::TempDir;
using testing::run_logged;

// A current directory three levels down, so every relative candidate of the
// data.db search stays inside the test's folder.
class QueryCommands : public ::testing::Test {
 protected:
  // The folders must exist before ScopedCurrentDirectory can enter them.
  void SetUp() override { std::filesystem::create_directories(cwd_path_); }

  void prepare_db() {
    database::testing::create_schema_db(db_);
    // The second row has a NULL total_sales, which the expected JSON leaves out, and its "[4, 5,
    // 6]" comes back reserialized as [4,5,6].
    exec(db_,
         "INSERT INTO p3 (period, numbers, total_sales) VALUES ('2024001', '[1,2,3]', '100'),"
         "('2024002', '[4, 5, 6]', NULL)");
  }

  // log may be null when the test does not need the logged text.
  app::Reply records(std::string type, std::uint64_t page, std::uint64_t size, bool desc, std::string* log) {
    auto [reply, logged] = run_logged(get_lottery_records_command(std::move(type), page, size, desc, state_));
    if (log) *log = logged;
    return reply;
  }

  TempDir root_;
  // root_ is declared before these paths, so it is constructed before they are derived from it.
  std::filesystem::path cwd_path_ = root_ / "a/b/c";
  std::filesystem::path db_ = cwd_path_ / "data.db";
  database::DbState state_;
};

TEST_F(QueryCommands, AnswerTheirJsonAndLogAroundTheQuery) {
  prepare_db();
  ScopedCurrentDirectory cwd(cwd_path_);
  auto [types, types_log] = run_logged(get_lottery_types_command(state_));
  ASSERT_TRUE(types.has_value()) << types.error();
  // The tables are empty, so total_count is 0; only the first entry is checked.
  EXPECT_TRUE(types->starts_with(R"([{"id":"ssq","name":"双色球","total_count":0},)")) << *types;
  EXPECT_EQ(types_log,
            "Found database at: \"data.db\"\nLoading lottery types from database...\nLoaded 7 lottery types\n");

  std::string log;
  EXPECT_EQ(records("p3", 1, 20, true, &log).value(), R"({"data":[{"period":"2024002","numbers":[4,5,6]},)"
                                                      R"({"period":"2024001","numbers":[1,2,3],"total_sales":"100"}],)"
                                                      R"("page":1,"page_size":20,"total":2,"total_pages":1})");
  EXPECT_EQ(log, "Loading p3 records from database (page 1, sort_desc: true)\nLoaded 2 records, total: 2\n");
  // Page 0 is accepted, and a page size of 1 returns one of the two rows.
  records("p3", 0, 1, false, &log);
  EXPECT_EQ(log, "Loading p3 records from database (page 0, sort_desc: false)\nLoaded 1 records, total: 2\n");
}

TEST_F(QueryCommands, AFailingQueryLeavesOnlyTheLoadingLine) {
  // The file exists without any game table, so the search succeeds and the query fails.
  exec(db_, "CREATE TABLE other (x)");
  ScopedCurrentDirectory cwd(cwd_path_);
  std::string log;
  EXPECT_EQ(records("kl8", 2, 5, false, &log).error(), "Failed to prepare statement: no such table: kl8");
  // The failed query prints no Loaded line; the types call below has no Found line because the
  // path is already cached.
  EXPECT_EQ(log, "Found database at: \"data.db\"\nLoading kl8 records from database (page 2, sort_desc: false)\n");
  auto [types, types_log] = run_logged(get_lottery_types_command(state_));
  EXPECT_EQ(types.error(), "Failed to prepare statement: no such table: lottery_types");
  EXPECT_EQ(types_log, "Loading lottery types from database...\n");
}

TEST_F(QueryCommands, ChecksComeBeforeTheSearch) {
  ScopedCurrentDirectory cwd(cwd_path_);
  const struct {
    const char* type;
    std::uint64_t page, size;
    const char* expected;
  } cases[] = {
      {"", 1, 0, "Lottery type cannot be empty"},
      {"s;q", 100001, 0, "Lottery type contains invalid characters"},
      {"SSQ", 1, 20, "Invalid lottery type: SSQ"},
      {"ssq", 100001, 0, "Page size cannot be zero"},
      {"ssq", 100001, 20, "Page number cannot exceed 100000"},
      {"ssq", 1, 20, "Could not find data.db"},
  };
  for (const auto& c : cases) {
    std::string log;
    EXPECT_EQ(records(c.type, c.page, c.size, false, &log).error(), c.expected) << c.type;
    // Nothing is logged, since no check passes into a successful search.
    EXPECT_EQ(log, "") << c.type;
  }
  auto [types, log] = run_logged(get_lottery_types_command(state_));
  EXPECT_EQ(types.error(), "Could not find data.db");
  EXPECT_EQ(log, "");
}

TEST_F(QueryCommands, ACachedFileThatWasRemovedIsOpenedAgainAndFails) {
  prepare_db();
  ScopedCurrentDirectory cwd(cwd_path_);
  ASSERT_TRUE(records("p3", 1, 20, false, nullptr).has_value());
  std::filesystem::remove(db_);
  // The cached path is reused; opening it again creates an empty file, so the query fails on the
  // missing table and the file exists afterwards.
  EXPECT_EQ(records("p3", 1, 20, false, nullptr).error(), "Failed to prepare statement: no such table: p3");
  EXPECT_TRUE(std::filesystem::exists(db_));
}

TEST_F(QueryCommands, AFolderNamedDataDbIsFoundButCannotBeOpened) {
  std::filesystem::create_directory(db_);
  ScopedCurrentDirectory cwd(cwd_path_);
  // A folder named data.db passes the search, but SQLite cannot open it as a database.
  EXPECT_EQ(records("p5", 1, 20, false, nullptr).error(), "Failed to open database: unable to open database file");
}

TEST(DefaultDataDirCommand, AnswersAJsonString) {
  TempDir root;
  const auto cwd_path = root / "a\"b/c/d";
  std::filesystem::create_directories(cwd_path);
  ScopedCurrentDirectory cwd(cwd_path);
  // The grandparent of root/a"b/c/d is root/a"b, and its quote is escaped in the JSON.
  EXPECT_EQ(testing::run_to_end(get_default_data_dir_command()).value(),
            fmt::format("\"{}/a\\\"b/data\"", root.path().string()));
}

}  // namespace
}  // namespace tallyvane::lottery
