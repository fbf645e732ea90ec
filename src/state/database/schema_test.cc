/*
 * Checks the prepared data.db against the game table in games(). Each game has its own table,
 * whose columns match the record columns plus updated_at. The tests also cover the lottery_types
 * list in display order, one row per period and per synced game, the storage types of text and
 * blue_ball, and the prepare script, which only creates a database where no file exists yet.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "state/database/games.h"
#include "state/database/testing/fixture.h"
#include "testing/temp_dir.h"

// The prepared data.db layout that both programs rely on.
namespace tallyvane::database {
namespace {

using testing::column_values;
using testing::exec;
using testing::succeeds;

// Each test gets a new temporary directory and a freshly created schema database in it.
class Schema : public ::testing::Test {
 protected:
  void SetUp() override { testing::create_schema_db(db_); }
  test_support::TempDir dir_;
  std::filesystem::path db_ = dir_ / "data.db";
};

// Columns are compared in cid order, so the table's column order is checked as well as its names.
TEST_F(Schema, GameTablesHaveExactlyTheRecordColumns) {
  for (const Game& game : games()) {
    const std::vector<std::string_view> columns = column_names(game);
    std::vector<std::string> expected(columns.begin(), columns.end());
    expected.push_back("updated_at");
    EXPECT_EQ(column_values(db_, fmt::format("SELECT name FROM pragma_table_info('{}') ORDER BY cid", game.code)),
              expected)
        << game.code;
  }
  EXPECT_EQ(column_values(db_, "SELECT name FROM pragma_table_info('sync_status') ORDER BY cid"),
            (std::vector<std::string>{"lottery_type", "last_sync", "records_count", "status"}));
}

TEST_F(Schema, ListsTheSevenGamesWithTheirDisplayNames) {
  std::vector<std::string> expected;
  for (const Game& game : games()) expected.push_back(fmt::format("{} {}", game.code, game.name));
  EXPECT_EQ(column_values(db_, "SELECT id || ' ' || name FROM lottery_types ORDER BY display_order"), expected);
}

TEST_F(Schema, KeepsOneRowPerPeriodAndPerSyncedGame) {
  for (const Game& game : games()) {
    // Only the short insert's columns: everything else accepts NULL.
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(succeeds(db_, fmt::format("INSERT OR REPLACE INTO {} (period, draw_date, numbers, updated_at) "
                                            "VALUES ('2024001', '2024-01-0{}', '[1]', CURRENT_TIMESTAMP)",
                                            game.code, i)))
          << game.code;
    }
    EXPECT_EQ(column_values(db_, fmt::format("SELECT draw_date FROM {}", game.code)),
              std::vector<std::string>{"2024-01-01"})
        << game.code;
    // A row without a period must be refused.
    EXPECT_FALSE(succeeds(db_, fmt::format("INSERT INTO {} (draw_date) VALUES ('x')", game.code))) << game.code;
  }
  // Two replaces of p3's sync row must leave a single row holding the later count, 4.
  for (int count : {3, 4}) {
    exec(db_, fmt::format("INSERT OR REPLACE INTO sync_status (lottery_type, last_sync, records_count, status) "
                          "VALUES ('p3', CURRENT_TIMESTAMP, {}, 'completed')",
                          count));
  }
  EXPECT_EQ(column_values(db_, "SELECT records_count FROM sync_status"), std::vector<std::string>{"4"});
}

TEST_F(Schema, TextStaysTextAndTheBlueBallIsAU32) {
  // The integers given for period and total_sales must be stored as text. The text '7' given for
  // blue_ball must be stored as an integer.
  exec(db_, "INSERT INTO ssq (period, total_sales, blue_ball) VALUES (2024001, 350000000, '7')");
  EXPECT_EQ(column_values(db_, "SELECT typeof(period) || typeof(total_sales) || typeof(blue_ball) FROM ssq"),
            std::vector<std::string>{"texttextinteger"});
  // Values that are not whole numbers from 0 to 4294967295 are refused: a non-numeric text, a
  // negative, 2^32, a real and a blob.
  for (const char* value : {"'x'", "-1", "4294967296", "1.5", "x'01'"}) {
    EXPECT_FALSE(succeeds(db_, fmt::format("INSERT INTO ssq (period, blue_ball) VALUES ('2', {})", value))) << value;
  }
  EXPECT_TRUE(succeeds(db_, "INSERT INTO ssq (period, blue_ball) VALUES ('3', 4294967295)"));
}

TEST(PrepareDb, CreatesTheFileOnlyWhereNothingExists) {
  test_support::TempDir dir;
  const auto run = [](const std::filesystem::path& target) {
    return std::system(fmt::format("'{}' '{}'", testing::prepare_db_script().string(), target.string()).c_str());
  };
  // A missing path gets a new database listing seven games.
  const auto fresh = dir / "data.db";
  ASSERT_EQ(run(fresh), 0);
  EXPECT_EQ(column_values(fresh, "SELECT count(*) FROM lottery_types"), std::vector<std::string>{"7"});

  // An existing file is left byte for byte as it was, and the script still exits 0.
  const auto kept = dir / "kept.db";
  std::ofstream(kept) << "not a database";
  ASSERT_EQ(run(kept), 0);
  std::ifstream in(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a database");

  std::filesystem::create_directory(dir / "folder.db");
  EXPECT_EQ(run(dir / "folder.db"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.db"));
  // Only data.db, kept.db and folder.db exist, so the script left no other files behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

}  // namespace
}  // namespace tallyvane::database
