/*
 * Tests the query layer against real SQLite files in a temporary folder. It covers the SQL built
 * for each game, the page arithmetic, how each column's storage class becomes a record field or an
 * error, the message for each failing stage, and the counts in the game list. Rows are generated
 * with periods 2024001 upward, so the contents of a page read back as short sequence numbers.
 */
#include "state/database/queries.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "state/database/games.h"
#include "state/database/testing/fixture.h"
#include "testing/temp_dir.h"

namespace tallyvane::database {
namespace {

using testing::exec;

// A recursive CTE counts i from 1 to {1} and inserts one row per value into table {0};
// printf('2024%03d', i) gives periods 2024001, 2024002 and so on, all with the numbers [1,2,3].
constexpr const char* kInsertDraws =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {1}) "
    "INSERT INTO {0} (period, numbers) SELECT printf('2024%03d', i), '[1,2,3]' FROM n;";

// Each test gets a fresh temporary folder with a schema database at data.db, created in SetUp
// before the test body runs.
class Queries : public ::testing::Test {
 protected:
  void SetUp() override { testing::create_schema_db(db_); }
  test_support::TempDir dir_;
  std::filesystem::path db_ = dir_ / "data.db";
};

// Drops the first four characters of each period and joins the rest with spaces, so a page holding
// 2024041 to 2024045 reads "041 042 043 044 045".
std::string periods(const PaginatedResult& page) {
  std::string out;
  for (const auto& record : page.data) out += (out.empty() ? "" : " ") + record.period.substr(4);
  return out;
}

TEST(PageSelect, NamesEveryColumnOfTheGameInTableOrder) {
  // Columns are named in table order, the sort follows the requested direction, and LIMIT and
  // OFFSET stay placeholders for binding.
  EXPECT_EQ(page_select(*find_game("p3"), SortOrder::Descending),
            "SELECT period, draw_date, numbers, total_sales, zhixuan_count, zhixuan_amount, zusan_count, zusan_amount, "
            "zuliu_count, zuliu_amount FROM p3 ORDER BY period DESC LIMIT ? OFFSET ?");
  // Expected column count for each game, in the order games() lists them; the size check keeps
  // this table in step with the game list.
  const std::pair<std::string_view, std::size_t> counts[] = {{"ssq", 19}, {"dlt", 34}, {"fc3d", 11}, {"p3", 10},
                                                             {"p5", 6},   {"qxc", 17}, {"kl8", 83}};
  ASSERT_EQ(games().size(), std::size(counts));
  for (std::size_t i = 0; i < std::size(counts); ++i) {
    EXPECT_EQ(games()[i].code, counts[i].first);
    EXPECT_EQ(games()[i].columns.size(), counts[i].second) << counts[i].first;
  }
  // Spot checks of kl8 column positions: index 7 holds the 10_9 count two places after the 10_10
  // count at index 5, and the last of the 83 columns sits at index 82.
  const auto kl8 = column_names(*find_game("kl8"));
  EXPECT_EQ(kl8[5], "select_10_10_count");
  EXPECT_EQ(kl8[7], "select_10_9_count");
  EXPECT_EQ(kl8[82], "select_1_1_amount");
  EXPECT_EQ(find_game("qxc")->columns[5].name(), "special_prize_count");
  // Game lookup by code is case-sensitive, so "SSQ" finds nothing.
  EXPECT_EQ(find_game("SSQ"), nullptr);
}

TEST_F(Queries, PagesFollowTheArithmeticOfPageAndSize) {
  // 45 rows in p5, so every case below reports a total of 45.
  exec(db_, fmt::format(kInsertDraws, "p5", 45));
  const struct {
    std::uint64_t page, page_size;
    bool sort_desc;
    const char* periods;
  } cases[] = {
      {0, 20, false, "001 002 003 004 005 006 007 008 009 010 011 012 013 014 015 016 017 018 019 020"},
      {1, 20, false, "001 002 003 004 005 006 007 008 009 010 011 012 013 014 015 016 017 018 019 020"},
      {3, 20, false, "041 042 043 044 045"},
      {4, 20, false, ""},
      {100000, 1000, false, ""},
      {1, 3, true, "045 044 043"},
      {2, 7, true, "038 037 036 035 034 033 032"},
      {1, 1, false, "001"},
  };
  for (const auto& c : cases) {
    auto page = query_lottery_records(db_, known_game("p5"), c.page, c.page_size, c.sort_desc);
    ASSERT_TRUE(page.has_value()) << page.error();
    EXPECT_EQ(periods(*page), c.periods) << c.page << "/" << c.page_size;
    EXPECT_EQ(page->page, c.page);
    EXPECT_EQ(page->page_size, c.page_size);
    EXPECT_EQ(page->total, 45u);
    // total_pages depends only on the total and the size, whatever the page, for example (45 + 6)
    // / 7 = 7 at size 7.
    EXPECT_EQ(page->total_pages, (45 + c.page_size - 1) / c.page_size);
  }
  // A page past the end still reports the real page count rather than 0.
  EXPECT_EQ(query_lottery_records(db_, known_game("p5"), 4, 20, false)->total_pages, 3u);
}

TEST_F(Queries, AnEmptyTableHasNoPages) {
  // With no rows, total and total_pages are both 0 and data serializes as an empty array.
  auto page = query_lottery_records(db_, known_game("kl8"), 1, 20, true);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(serialize_paginated_result(std::move(*page)),
            R"({"data":[],"page":1,"page_size":20,"total":0,"total_pages":0})");
}

// For each game, one row fills every column. blue_ball gets the integer 9, number-list columns get
// a JSON array padded with spaces, and every other column gets its own name as text, so each text
// field can be checked against the name of the column it came from.
TEST_F(Queries, EveryGameFillsTheFieldsOfItsColumns) {
  for (const Game& game : games()) {
    const std::vector<std::string_view> columns = column_names(game);
    std::vector<std::string> values;
    for (std::string_view column : columns) {
      if (column == "blue_ball") {
        values.push_back("9");
      } else if (column == "numbers" || column.ends_with("_balls")) {
        values.push_back("' [ 1 , 2 ] '");
      } else {
        values.push_back(fmt::format("'{}'", column));
      }
    }
    exec(db_,
         fmt::format("INSERT INTO {} ({}) VALUES ({})", game.code, fmt::join(columns, ", "), fmt::join(values, ", ")));
    auto page = query_lottery_records(db_, game, 1, 10, false);
    ASSERT_TRUE(page.has_value()) << game.code << ": " << page.error();
    ASSERT_EQ(page->data.size(), 1u);
    const LotteryRecord& record = page->data[0];
    EXPECT_EQ(record.period, "period");
    EXPECT_EQ(record.numbers, (NumberList{1, 2}));
    EXPECT_EQ(record.draw_date, "draw_date");
    // Each text-field key either names a column of this game, and then holds that name, or is
    // absent for this game.
    for (std::size_t i = 0; i < kTextFieldCount; ++i) {
      const std::string_view key = text_field_key(TextField(i));
      const bool has_column = std::find(columns.begin(), columns.end(), key) != columns.end();
      EXPECT_EQ(record.texts.get(TextField(i)), has_column ? std::optional<std::string_view>(key) : std::nullopt)
          << game.code << " " << key;
    }
    // Only ssq fills red_balls and blue_ball, and only dlt fills front_balls and back_balls; every
    // other game leaves them nullopt.
    const bool ssq = game.code == "ssq", dlt = game.code == "dlt";
    EXPECT_EQ(record.red_balls, ssq ? std::optional<NumberList>({1, 2}) : std::nullopt) << game.code;
    EXPECT_EQ(record.blue_ball, ssq ? std::optional<std::uint32_t>(9) : std::nullopt) << game.code;
    EXPECT_EQ(record.front_balls, dlt ? std::optional<NumberList>({1, 2}) : std::nullopt) << game.code;
    EXPECT_EQ(record.back_balls, dlt ? std::optional<NumberList>({1, 2}) : std::nullopt) << game.code;
  }
}

// One ssq row in a table without declared types, so any storage class fits.
std::expected<std::string, std::string> read_ssq(std::string_view columns, std::string_view values) {
  test_support::TempDir dir;
  const auto db = dir / "data.db";
  testing::create_untyped_game_table(db, *find_game("ssq"));
  exec(db, fmt::format("INSERT INTO ssq ({}) VALUES ({})", columns, values));
  auto page = query_lottery_records(db, known_game("ssq"), 1, 20, false);
  if (!page) return std::unexpected(page.error());
  std::string json;
  // Every record of the page is appended to one JSON string, so the result is empty when the table
  // holds no rows.
  for (const auto& record : page->data) serialize_lottery_record(record, json);
  return json;
}

// In a text field, an integer, real or blob, or text that is not UTF-8, reads as absent, while
// empty text is kept. A list column that is not text, or not a valid array, reads as []. With
// seven numbers beside six red_balls and no blue_ball, blue_ball comes out as 7, the seventh
// number. period and draw_date must be UTF-8 text, and blue_ball must be an integer from 0 to
// 4294967295, or the page fails.
TEST(RowReaders, ReadEachValueByItsStorageClass) {
  const struct {
    const char* columns;
    const char* values;
    const char* json;  // the record, or the page's failure
  } cases[] = {
      {"period", "'1'", R"({"period":"1","numbers":[],"red_balls":[]})"},
      {"period, total_sales, prize_pool, first_prize_count, first_prize_amount", "'1', 5, 1.5, x'31', ''",
       R"({"period":"1","numbers":[],"red_balls":[],"first_prize_amount":""})"},
      {"period, total_sales", "'1', CAST(x'ff' AS TEXT)", R"({"period":"1","numbers":[],"red_balls":[]})"},
      {"period, total_sales", "'1', '\"q\\ 快'",
       R"({"period":"1","numbers":[],"red_balls":[],"total_sales":"\"q\\ 快"})"},
      {"period, draw_date", "'1', ''", R"({"period":"1","numbers":[],"draw_date":"","red_balls":[]})"},
      {"period, numbers, red_balls", "'1', 12, '[1,x]'", R"({"period":"1","numbers":[],"red_balls":[]})"},
      {"period, numbers, red_balls", "'1', '[1,2,3,4,5,6,7]', '[1,2,3,4,5,6]'",
       R"({"period":"1","numbers":[1,2,3,4,5,6,7],"red_balls":[1,2,3,4,5,6],"blue_ball":7})"},
      {"period, numbers", "'1', '[1,2,3,4,5,6]'", R"({"period":"1","numbers":[1,2,3,4,5,6],"red_balls":[]})"},
      {"period, numbers, blue_ball", "'1', '[1,2,3,4,5,6,7]', 0",
       R"({"period":"1","numbers":[1,2,3,4,5,6,7],"red_balls":[],"blue_ball":0})"},
      {"period, blue_ball", "'1', 4294967295", R"({"period":"1","numbers":[],"red_balls":[],"blue_ball":4294967295})"},
      {"period, blue_ball", "'1', 'x'",
       "Failed to collect results: column blue_ball (index 4) holds text, expected an integer from 0 to 4294967295"},
      {"period, blue_ball", "'1', 4294967296",
       "Failed to collect results: column blue_ball (index 4) holds the integer 4294967296, expected an integer "
       "from 0 to 4294967295"},
      {"period, blue_ball", "'1', -1",
       "Failed to collect results: column blue_ball (index 4) holds the integer -1, expected an integer from 0 to "
       "4294967295"},
      {"period, blue_ball", "'1', 7.0",
       "Failed to collect results: column blue_ball (index 4) holds a real, expected an integer from 0 to "
       "4294967295"},
      {"period", "NULL", "Failed to collect results: column period (index 0) holds null, expected text"},
      {"period", "2024001", "Failed to collect results: column period (index 0) holds an integer, expected text"},
      {"period", "CAST(x'c0af' AS TEXT)",
       "Failed to collect results: column period (index 0) holds text that is not UTF-8, expected text"},
      {"period, draw_date", "'1', 20240101",
       "Failed to collect results: column draw_date (index 1) holds an integer, expected text"},
  };
  for (const auto& c : cases) {
    auto json = read_ssq(c.columns, c.values);
    // Either the record's JSON or the page's error is compared against the same expected string.
    EXPECT_EQ(json.has_value() ? *json : json.error(), c.json) << c.columns << " = " << c.values;
  }
}

TEST(RowReaders, OneBadRowFailsTheWholePage) {
  test_support::TempDir dir;
  const auto db = dir / "data.db";
  testing::create_untyped_game_table(db, *find_game("p3"));
  // The NULL period in the third row fails the read, so the result is an error, not the first two
  // rows.
  exec(db, "INSERT INTO p3 (period) VALUES ('1'), ('2'), (NULL)");
  EXPECT_EQ(query_lottery_records(db, known_game("p3"), 1, 20, true).error(),
            "Failed to collect results: column period (index 0) holds null, expected text");
}

TEST(PageQuery, FailuresNameTheirStep) {
  test_support::TempDir dir;
  // empty.db lacks the game's table, columns.db has the table without all the game's columns, and
  // folder.db is a directory, so opening it fails.
  std::filesystem::create_directory(dir / "folder.db");
  exec(dir / "empty.db", "CREATE TABLE other (x)");
  exec(dir / "columns.db", "CREATE TABLE fc3d (period, draw_date, numbers)");
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"empty.db", "Failed to prepare statement: no such table: fc3d"},
      {"columns.db", "Failed to prepare statement: no such column: total_sales"},
      {"folder.db", "Failed to open database: unable to open database file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(query_lottery_records(dir / c.file, known_game("fc3d"), 1, 20, false).error(), c.message) << c.file;
    // The game list shares the open failure for the folder; for the other two files it fails at
    // prepare because lottery_types is missing.
    EXPECT_EQ(query_lottery_types(dir / c.file).error(),
              std::string_view(c.file) == "folder.db" ? c.message
                                                      : "Failed to prepare statement: no such table: lottery_types")
        << c.file;
  }
  // A path holding a byte that is not UTF-8 fails at the open stage with a message of its own.
  EXPECT_EQ(query_lottery_records(std::string("bad\xff.db"), known_game("p3"), 1, 20, false).error(),
            "Failed to open database: the path is not valid UTF-8");
}

TEST_F(Queries, GameListCountsEachGameInDisplayOrder) {
  // Counts come from each game's own table: 2 ssq rows and 5 kl8 rows, 0 for the others, listed in
  // display_order.
  exec(db_, fmt::format(kInsertDraws, "ssq", 2));
  exec(db_, fmt::format(kInsertDraws, "kl8", 5));
  auto list = query_lottery_types(db_);
  ASSERT_TRUE(list.has_value()) << list.error();
  EXPECT_EQ(serialize_lottery_types(*list),
            R"([{"id":"ssq","name":"双色球","total_count":2},{"id":"dlt","name":"大乐透","total_count":0},)"
            R"({"id":"fc3d","name":"福彩3D","total_count":0},{"id":"p3","name":"排列三","total_count":0},)"
            R"({"id":"p5","name":"排列五","total_count":0},{"id":"qxc","name":"七星彩","total_count":0},)"
            R"({"id":"kl8","name":"快乐8","total_count":5}])");
}

TEST_F(Queries, GameListQuotesTheStoredIdAsATableName) {
  // A stored id is used as a quoted table name: the table "x""y" is counted, an id that names no
  // table counts 0 instead of failing the list, and ids shaped like SQL are not run as SQL, since
  // the crafted one counts 0, not 42, and ssq still exists with 0 rows.
  exec(db_, R"(DELETE FROM lottery_types;
               CREATE TABLE "x""y" (a); INSERT INTO "x""y" VALUES (1), (2);
               INSERT INTO lottery_types VALUES ('nosuch', 'none', 1), ('x"y', 'quoted', 2),
                 ('ssq WHERE 0 UNION SELECT 42', 'crafted', 3), ('ssq; DROP TABLE ssq', 'two statements', 4);)");
  auto list = query_lottery_types(db_);
  ASSERT_TRUE(list.has_value()) << list.error();
  EXPECT_EQ(serialize_lottery_types(*list),
            R"([{"id":"nosuch","name":"none","total_count":0},{"id":"x\"y","name":"quoted","total_count":2},)"
            R"({"id":"ssq WHERE 0 UNION SELECT 42","name":"crafted","total_count":0},)"
            R"({"id":"ssq; DROP TABLE ssq","name":"two statements","total_count":0}])");
  EXPECT_EQ(testing::column_values(db_, "SELECT count(*) FROM ssq"), std::vector<std::string>{"0"});
}

TEST_F(Queries, GameListRowErrorsFailTheList) {
  // lottery_types is rebuilt without declared types so that name can hold the integer 5; the row
  // reader rejects it, and that one row fails the whole list.
  exec(db_,
       "CREATE TABLE t AS SELECT * FROM lottery_types; DROP TABLE lottery_types;"
       "CREATE TABLE lottery_types (id, name, display_order); INSERT INTO lottery_types VALUES ('p3', 5, 1);");
  EXPECT_EQ(query_lottery_types(db_).error(),
            "Failed to collect results: column name (index 1) holds an integer, expected text");
}

}  // namespace
}  // namespace tallyvane::database
