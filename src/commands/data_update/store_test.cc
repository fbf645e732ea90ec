/*
 * Tests how result lines are written into each game's table of data.db and how that file is found.
 * The cases cover draw-date normalisation and the catalogue's columns and INSERT statements,
 * checked against the created tables. They also cover how number fields are read, the choice
 * between short and full rows, and replacement by period. Each kind of failure is tried: a
 * refusing trigger, a failing deferred COMMIT, a page-capped file and a full tmpfs. Those failure
 * tests fill a second database the same way, one row per commit, and expect the store to keep
 * exactly as many rows as it does.
 */
#include "commands/data_update/store.h"

#include <sqlite3.h>

#include <fstream>
#include <map>

#include "commands/data_update/sync_database.h"
#include "commands/data_update/testing/small_disk.h"
#include "commands/data_update/testing/test_fixture.h"

namespace tallyvane::data_update {
namespace {

using database::close_connection;
using database::Column;
using database::Connection;
using database::find_game;
using database::known_game;
using database::open_connection;
using database::Row;
using testing::create_database;
using testing::make_line;
using testing::number_count_of;
using testing::rows;
using ScratchDirectory = test_support::CurrentTempDir;
using testing::single;

TEST(NormalizeDrawDate, FollowsTheThreeForms) {
  // Eight ASCII digits get hyphens. Exactly three slash pieces are joined as they stand, empty or
  // unpadded pieces included. Anything else, such as two or four pieces, seven digits or non-ASCII
  // digits, only loses its surrounding white space. That trimming happens before the digit check.
  const std::pair<std::string, std::string> cases[] = {
      {"20240105", "2024-01-05"},      {"2024/1/5", "2024-1-5"},
      {"2024/01/05", "2024-01-05"},    {"2024-01-05", "2024-01-05"},
      {"2024/01", "2024/01"},          {"2024/1/5/6", "2024/1/5/6"},
      {"2024//5", "2024--5"},          {"/1/5", "-1-5"},
      {"05/01/2024", "05-01-2024"},    {"2024010", "2024010"},
      {"2024a105", "2024a105"},        {"", ""},
      {"  20240105 ", "2024-01-05"},   {"\t2024/1/5\xE3\x80\x80", "2024-1-5"},
      {" 2024-01-05  ", "2024-01-05"}, {"２０２４０１０５", "２０２４０１０５"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(normalize_draw_date(text), expected) << text;
}

// Builds the expected run of "?, " marks for a statement's values.
std::string repeat(std::string_view text, long times) {
  std::string result;
  for (long i = 0; i < times; ++i) result += text;
  return result;
}

TEST(GameLayouts, MatchTheTablesOfDataDb) {
  ScratchDirectory scratch;
  Connection db = create_database("data.db");
  for (const LotterySource& source : LOTTERY_SOURCES) {
    std::vector<std::string> expected;
    for (const Column& column : source.columns) expected.emplace_back(column.name());
    expected.push_back("updated_at");
    std::vector<std::string> names;
    for (const auto& row : rows(db.get(), fmt::format("SELECT name FROM pragma_table_info('{}')", source.code))) {
      names.push_back(row[0]);
    }
    EXPECT_EQ(names, expected) << source.code;
  }
}

TEST(GameLayouts, StatementsNameEveryColumnOfTheirTable) {
  // Column names hold no "?", so counting the marks counts the bound values.
  auto marks = [](const std::string& sql) { return std::count(sql.begin(), sql.end(), '?'); };
  // Gives the full-row value counts: p3 has 3 leading columns plus 7 text columns, and kl8 has 3
  // plus total_sales, base_amount and 78 prize columns.
  const std::pair<std::string_view, long> bound[] = {{"ssq", 19}, {"dlt", 34}, {"fc3d", 11}, {"p3", 10},
                                                     {"p5", 6},   {"qxc", 17}, {"kl8", 83}};
  for (const auto& [code, values] : bound) {
    const database::Game* game = find_game(code);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(marks(insert_statement(*game, Row::Full)), values) << code;
    const std::string& sql = insert_statement(*game, Row::Full);
    EXPECT_TRUE(sql.ends_with(", updated_at) VALUES (" + repeat("?, ", values) + "CURRENT_TIMESTAMP)")) << sql;
    // With values columns before updated_at, the name list holds values commas and the marks
    // another values commas, 2 × values in all.
    EXPECT_EQ(std::count(sql.begin(), sql.end(), ','), 2 * values) << sql;  // columns and marks
  }
  EXPECT_EQ(insert_statement(known_game("p3"), Row::Short),
            "INSERT OR REPLACE INTO p3 (period, draw_date, numbers, updated_at) VALUES (?, ?, ?, CURRENT_TIMESTAMP)");
  EXPECT_EQ(insert_statement(known_game("fc3d"), Row::Short),
            "INSERT OR REPLACE INTO fc3d (period, draw_date, numbers, updated_at) VALUES (?, ?, ?, CURRENT_TIMESTAMP)");
  // Index 5 follows period, draw_date, numbers, total_sales and base_amount, so the prize columns
  // start right after kl8's two text columns.
  EXPECT_EQ(known_game("kl8").columns[5].name(), "select_10_10_count");
  EXPECT_EQ(known_game("kl8").columns.back().name(), "select_1_1_amount");
  EXPECT_EQ(known_game("dlt").columns.back().name(), "additional_first_prize_amount");
  EXPECT_EQ(find_game("nope"), nullptr);
}

// Routes each game to its own entry point, so the cases below run through all three.
std::expected<std::uint64_t, std::string> store(const Connection& db, std::string_view code,
                                                std::vector<ResultLine> lines) {
  if (code == "ssq") return insert_ssq_records(db, std::move(lines));
  if (code == "dlt") return insert_dlt_records(db, std::move(lines));
  return insert_other_records(db, code, std::move(lines), number_count_of(code));
}

// scratch is constructed before db, so data.db is created inside the scratch directory, and db is
// destroyed first.
class StoreTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  Connection db = create_database("data.db");
};

TEST_F(StoreTest, ReadsNumberFields) {
  // Each field goes in the first number position of a p3 line. An optional "+" followed by ASCII
  // digits within 32 bits is read, and leading zeros drop out of the JSON list. A minus sign, a
  // decimal point, a lone or doubled plus, 4294967296, a non-ASCII digit or hex each leave the
  // line skipped, with a count of 0 rather than an error.
  const std::pair<std::string, std::string> cases[] = {
      {"07", "[7,2,3]"},
      {"+8", "[8,2,3]"},
      {"-8", "<no row>"},
      {"8.0", "<no row>"},
      {"+", "<no row>"},
      {"++8", "<no row>"},
      {"4294967295", "[4294967295,2,3]"},
      {"4294967296", "<no row>"},
      {"٣", "<no row>"},
      {"0x1", "<no row>"},
      {"000", "[0,2,3]"},
  };
  for (const auto& [field, numbers] : cases) {
    SCOPED_TRACE(field);
    // Emptied on each pass so that the one row read back belongs to this case.
    ASSERT_EQ(sqlite3_exec(db.get(), "DELETE FROM p3", nullptr, nullptr, nullptr), SQLITE_OK);
    auto count = insert_other_records(db, "p3", {{"2024001", "20240105", field, "2", "3"}}, 3);
    ASSERT_TRUE(count.has_value()) << count.error();
    EXPECT_EQ(*count, numbers == "<no row>" ? 0u : 1u);
    EXPECT_EQ(single(db.get(), "SELECT numbers FROM p3"), numbers);
  }
}

TEST_F(StoreTest, WritesTheBallLists) {
  // make_line's text fields read as f followed by their field index, so f14 in total_sales shows
  // that the column came from field 14.
  ResultLine ssq = make_line("2024001", 7, 31);
  std::vector<std::string> drawn = {"01", "05", "12", "20", "25", "33", "07"};
  // The drawn numbers overwrite the line's number fields from index 2 on, after the period and the
  // draw date.
  std::copy(drawn.begin(), drawn.end(), ssq.begin() + 2);
  ResultLine ssq_short = make_line("2024002", 7, 30);
  // The 30-field line, one short of ssq's 31, is skipped, as the single stored row shows, so the
  // count is 1.
  EXPECT_EQ(insert_ssq_records(db, {ssq_short, ssq}), 1u);
  // red_balls takes the first six numbers and blue_ball the seventh, stored as an integer; "01"
  // reads as 1.
  EXPECT_EQ(rows(db.get(),
                 "SELECT period, numbers, red_balls, blue_ball, typeof(blue_ball), total_sales, "
                 "prize_pool, first_prize_count, sixth_prize_amount FROM ssq"),
            (std::vector<std::vector<std::string>>{
                {"2024001", "[1,5,12,20,25,33,7]", "[1,5,12,20,25,33]", "7", "integer", "f14", "f15", "f16", "f27"}}));

  ResultLine dlt = make_line("2024001", 7, 45);
  drawn = {"03", "11", "19", "27", "35", "04", "09"};
  std::copy(drawn.begin(), drawn.end(), dlt.begin() + 2);
  // dlt splits its seven numbers into five front and two back; its 44-field line is skipped like
  // ssq's short one.
  EXPECT_EQ(insert_dlt_records(db, {make_line("2024002", 7, 44), dlt}), 1u);
  EXPECT_EQ(rows(db.get(),
                 "SELECT numbers, front_balls, back_balls, total_sales, rollover_prize_pool, "
                 "ninth_prize_amount, add_third_prize_amount, additional_game_sales, "
                 "additional_first_prize_amount, draw_date FROM dlt"),
            (std::vector<std::vector<std::string>>{{"[3,11,19,27,35,4,9]", "[3,11,19,27,35]", "[4,9]", "f16", "f17",
                                                    "f35", "f41", "f42", "f44", "2024-01-05"}}));
}

TEST_F(StoreTest, ChoosesShortOrFullRowByFieldCount) {
  struct Case {
    std::string_view code;
    size_t fields;
    std::map<std::string, std::string> expected;  // "<no row>" in numbers: skipped
  };
  // Each game is probed around its full-row threshold. Below period, date and all the numbers, the
  // line is skipped. From there up to the threshold only the short columns are set and the rest
  // stay NULL. From the threshold on every text column is set, with "0" for fields past the line's
  // end: p3 at 6 fields has total_sales f5 but zhixuan_count 0.
  const Case cases[] = {
      {"p3", 4, {{"numbers", "<no row>"}}},
      {"p3", 5, {{"numbers", "[1,2,3]"}, {"total_sales", "NULL"}, {"zuliu_amount", "NULL"}}},
      {"p3", 6, {{"total_sales", "f5"}, {"zhixuan_count", "0"}, {"zusan_amount", "0"}, {"zuliu_amount", "0"}}},
      {"p3", 12, {{"zhixuan_count", "f6"}, {"zuliu_count", "f10"}, {"zuliu_amount", "f11"}}},
      {"fc3d", 11, {{"numbers", "[1,2,3]"}, {"total_sales", "NULL"}}},
      {"fc3d",
       12,
       {{"total_sales", "f10"},
        {"prize_pool", "f11"},
        {"zhixuan_count", "0"},
        {"zuliu_count", "0"},
        {"zuliu_amount", "0"}}},
      {"fc3d", 17, {{"zusan_amount", "f15"}, {"zuliu_count", "f16"}, {"zuliu_amount", "0"}}},
      {"fc3d", 18, {{"zuliu_count", "f16"}, {"zuliu_amount", "f17"}}},
      {"p5", 6, {{"numbers", "<no row>"}}},
      {"p5", 7, {{"numbers", "[1,2,3,4,5]"}, {"total_sales", "NULL"}, {"single_prize", "NULL"}}},
      {"p5", 9, {{"numbers", "[1,2,3,4,5]"}, {"win_count", "NULL"}}},
      {"p5", 10, {{"total_sales", "f7"}, {"win_count", "f8"}, {"single_prize", "f9"}}},
      {"qxc", 9, {{"numbers", "[1,2,3,4,5,6,7]"}, {"total_sales", "NULL"}}},
      {"qxc", 10, {{"numbers", "[1,2,3,4,5,6,7]"}, {"rollover_prize_pool", "NULL"}}},
      {"qxc",
       11,
       {{"total_sales", "f9"},
        {"rollover_prize_pool", "f10"},
        {"special_prize_count", "0"},
        {"special_prize_amount", "0"},
        {"first_prize_count", "0"},
        {"fifth_prize_amount", "0"}}},
      {"qxc", 23, {{"special_prize_count", "f11"}, {"first_prize_count", "f13"}, {"fifth_prize_amount", "f22"}}},
      {"kl8", 21, {{"numbers", "<no row>"}}},
      {"kl8", 22, {{"numbers", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20]"}, {"base_amount", "NULL"}}},
      {"kl8", 43, {{"total_sales", "NULL"}}},
      {"kl8",
       44,
       {{"total_sales", "f42"}, {"base_amount", "f43"}, {"select_10_10_count", "0"}, {"select_1_1_amount", "0"}}},
      {"kl8",
       122,
       {{"select_10_10_count", "f44"},
        {"select_10_9_amount", "f47"},
        {"select_1_1_count", "f120"},
        {"select_1_1_amount", "f121"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} with {} fields", c.code, c.fields));
    ASSERT_EQ(sqlite3_exec(db.get(), fmt::format("DELETE FROM {}", c.code).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto count = store(db, c.code, {make_line("2024001", number_count_of(c.code), c.fields)});
    ASSERT_TRUE(count.has_value()) << count.error();
    // A case marks a skipped line by giving "<no row>" as its numbers value.
    bool skipped = c.expected.contains("numbers") && c.expected.at("numbers") == "<no row>";
    EXPECT_EQ(*count, skipped ? 0u : 1u);
    for (const auto& [column, value] : c.expected) {
      EXPECT_EQ(single(db.get(), fmt::format("SELECT {} FROM {}", column, c.code)), value) << column;
    }
    if (!skipped) {
      // Each stored row, short or full, gets the normalised date and an updated_at from
      // CURRENT_TIMESTAMP.
      EXPECT_EQ(single(db.get(), fmt::format("SELECT draw_date || ' ' || (updated_at IS NOT NULL) FROM {}", c.code)),
                "2024-01-05 1");
    }
  }
}

TEST_F(StoreTest, ReplacesByPeriod) {
  // Two lines of one period: both count, the later stays.
  ResultLine first = make_line("2024001", 3, 12);
  ResultLine second = make_line("2024001", 3, 12);
  // Field 5 is p3's total_sales, so the later line's value is the one read back.
  second[5] = "later";
  // INSERT OR REPLACE on the unique period deletes the first row when the second arrives, yet each
  // statement counts as one written row.
  EXPECT_EQ(insert_other_records(db, "p3", {first, second}, 3), 2u);
  EXPECT_EQ(rows(db.get(), "SELECT count(*), total_sales FROM p3"),
            (std::vector<std::vector<std::string>>{{"1", "later"}}));

  // A short line replaces the full row whole.
  for (auto [code, full_fields] : {std::pair{"p3", 12}, std::pair{"fc3d", 18}}) {
    EXPECT_EQ(insert_other_records(db, code, {make_line("2024002", 3, full_fields)}, 3), 1u);
    EXPECT_EQ(insert_other_records(db, code, {make_line("2024002", 3, 5)}, 3), 1u);
    // REPLACE deletes the old row and inserts the new one rather than updating it, so the columns
    // the short statement leaves out come back NULL.
    EXPECT_EQ(rows(db.get(), fmt::format("SELECT total_sales, zuliu_amount FROM {} WHERE period = '2024002'", code)),
              (std::vector<std::vector<std::string>>{{"NULL", "NULL"}}))
        << code;
  }
}

TEST_F(StoreTest, FailingRowKeepsTheRowsBeforeIt) {
  // RAISE(ABORT) undoes only the statement for period 5, so the open transaction with periods 1 to
  // 4 is committed. The refused row, tried once more on its own, is refused again, so periods 6 to
  // 10 are never written.
  ASSERT_EQ(sqlite3_exec(db.get(),
                         "CREATE TRIGGER refuse BEFORE INSERT ON p3 WHEN NEW.period = '5' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::vector<ResultLine> lines;
  for (int period = 1; period <= 10; ++period) lines.push_back(make_line(std::to_string(period), 3, 12));
  lines.insert(lines.begin() + 2, {"x", "y"});  // skipped, does not stop the next line
  auto count = insert_other_records(db, "p3", std::move(lines), 3);
  EXPECT_EQ(count, std::unexpected(std::string("Failed to insert p3 record: refused")));
  close_connection(std::move(db));

  // Reopening reads what reached the file, not what the old connection held.
  auto reopened = open_connection("data.db");
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ(rows(reopened->get(), "SELECT group_concat(period) FROM (SELECT period FROM p3 ORDER BY period + 0)"),
            (std::vector<std::vector<std::string>>{{"1,2,3,4"}}));
  EXPECT_TRUE(sqlite3_get_autocommit(reopened->get()));
}

TEST_F(StoreTest, FailingCommitFailsTheGame) {
  // A deferred foreign key is checked only at COMMIT.
  ASSERT_EQ(sqlite3_exec(db.get(),
                         "PRAGMA foreign_keys = ON;"
                         "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                         "CREATE TABLE child (parent_id REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED);"
                         "CREATE TRIGGER orphan AFTER INSERT ON p5 BEGIN INSERT INTO child VALUES (1); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Both rows' triggers insert orphan children, so the COMMIT fails. The lines written again as
  // one chunk fail the same check. The first row, then stored alone, fails at its own implicit
  // commit, so nothing is kept.
  auto count = insert_other_records(db, "p5", {make_line("1", 5, 10), make_line("2", 5, 10)}, 5);
  EXPECT_EQ(count, std::unexpected(std::string("Failed to insert P5 record: FOREIGN KEY constraint failed")));
  EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
  EXPECT_EQ(single(db.get(), "SELECT count(*) FROM p5"), "0");
}

std::vector<ResultLine> kl8_lines(int count) {
  std::vector<ResultLine> lines;
  // 122 fields give full kl8 rows with every prize column filled, so each row takes a lot of room.
  for (int period = 1; period <= count; ++period) lines.push_back(make_line(std::to_string(period), 20, 122));
  return lines;
}

// How many of `lines` a commit per row keeps: each stored on its own, until
// one cannot be.
int stored_one_at_a_time(const Connection& db, const std::vector<ResultLine>& lines) {
  int kept = 0;
  for (const ResultLine& line : lines) {
    if (!insert_other_records(db, "kl8", {line}, 20)) break;
    ++kept;
  }
  return kept;
}

// The periods of the kl8 rows as "count first-last".
std::string kl8_periods(sqlite3* db) {
  // Adding 0 turns the text periods into numbers for min and max, so "10" ranks above "9".
  return single(db, "SELECT count(*) || ' ' || min(period + 0) || '-' || max(period + 0) FROM kl8");
}

// A file that may not grow past its page limit is full for the row that would
// grow it, and SQLite rolls the whole transaction back by itself.
TEST_F(StoreTest, ACappedFileKeepsTheRowsThatFit) {
  // Room for a few dozen rows; syncs are left out, since they change nothing
  // of what fits and would make each commit slow.
  auto cap = [](sqlite3* connection) {
    // The cap is the file's current size plus eight pages on both files, so both fill at the same
    // row.
    int pages = std::stoi(single(connection, "PRAGMA page_count"));
    std::string sql = fmt::format("PRAGMA synchronous = OFF; PRAGMA max_page_count = {}", pages + 8);
    ASSERT_EQ(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  };
  // The reference file, filled one committed row at a time, tells how many rows fit, so no count
  // is fixed in the test.
  Connection reference = create_database("reference.db");
  cap(db.get());
  cap(reference.get());
  const std::vector<ResultLine> lines = kl8_lines(400);
  int fitting = stored_one_at_a_time(reference, lines);
  // Some rows must fit and some must not, or the batch never meets the full file.
  ASSERT_GT(fitting, 10);
  ASSERT_LT(fitting, 400);

  EXPECT_EQ(insert_other_records(db, "kl8", lines, 20),
            std::unexpected(std::string("Failed to insert KL8 record: database or disk is full")));
  EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
  // Periods 1 to fitting are kept. The rows are written again in chunks of kReplayRows, and then
  // one at a time within the chunk that failed, stopping where a commit per row stops.
  EXPECT_EQ(kl8_periods(db.get()), fmt::format("{} 1-{}", fitting, fitting));
}

// A tmpfs that fills while the game's transaction is open: SQLite loses the
// whole transaction (when it spills pages to the file, or at COMMIT), and the
// rows are written again, as many as a commit per row keeps.
TEST(StoreOnAFullDisk, KeepsEveryRowThatFitsAndFailsTheGame) {
  // Each disk is 1 MiB, and the test is skipped where a small tmpfs cannot be mounted.
  constexpr size_t kDiskBytes = 1 << 20;
  auto disk = testing::SmallDisk::mount(kDiskBytes);
  if (!disk) GTEST_SKIP() << disk.error();
  auto reference_disk = testing::SmallDisk::mount(kDiskBytes);
  ASSERT_TRUE(reference_disk.has_value()) << reference_disk.error();
  Connection db = create_database((*disk)->path() / "data.db");
  Connection reference = create_database((*reference_disk)->path() / "data.db");
  // Of 4000 lines more than 1000 must fit, so the rewriting passes through several chunks of 256
  // before the disk fills.
  const std::vector<ResultLine> lines = kl8_lines(4000);
  int fitting = stored_one_at_a_time(reference, lines);
  ASSERT_GT(fitting, 1000);
  ASSERT_LT(fitting, 4000);

  EXPECT_EQ(insert_other_records(db, "kl8", lines, 20),
            std::unexpected(std::string("Failed to insert KL8 record: database or disk is full")));
  EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
  close_connection(std::move(db));
  // Reopening shows that the kept rows reached the file, and the integrity check shows that the
  // rollbacks left it readable.
  auto reopened = open_connection(((*disk)->path() / "data.db").string());
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ(kl8_periods(reopened->get()), fmt::format("{} 1-{}", fitting, fitting));
  EXPECT_EQ(single(reopened->get(), "PRAGMA integrity_check"), "ok");
}

// A disk with room for the journal of one row but not for that of a
// transaction rewriting rows on many pages of the file. The file itself does
// not grow: the rewritten rows take the pages that deleted ones left free. A
// trigger on the table makes SQLite keep a journal per statement, so the full
// disk undoes only the failed statement and the transaction survives; its
// row fits once the rows before it are committed and their journal is gone.
TEST(StoreOnAFullDisk, StoresTheFailedRowAloneWhenOnlyItsStatementWasUndone) {
  static constexpr size_t kDiskBytes = 4 << 20;
  static constexpr size_t kFreeBytes = 128 << 10;
  // Gives both disks the same start: 2000 stored draws, with the upper 1000 deleted so that their
  // pages lie free inside the file. A filler file then leaves only kFreeBytes (128 KiB) of the
  // disk available.
  auto prepare = [](const std::filesystem::path& folder) {
    Connection db = create_database(folder / "data.db");
    EXPECT_EQ(sqlite3_exec(db.get(), "CREATE TRIGGER statement_journal AFTER INSERT ON kl8 BEGIN SELECT 1; END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_TRUE(insert_other_records(db, "kl8", kl8_lines(2000), 20).has_value());
    EXPECT_EQ(sqlite3_exec(db.get(), "DELETE FROM kl8 WHERE period + 0 > 1000", nullptr, nullptr, nullptr), SQLITE_OK);
    std::error_code error;
    std::filesystem::space_info space = std::filesystem::space(folder, error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_GT(space.available, kFreeBytes);
    std::ofstream(folder / "filler", std::ios::binary) << std::string(space.available - kFreeBytes, '\0');
    return db;
  };
  auto disk = testing::SmallDisk::mount(kDiskBytes);
  if (!disk)
    GTEST_SKIP() << "needs a small tmpfs of its own to fill, which this machine does not allow: " << disk.error();
  auto reference_disk = testing::SmallDisk::mount(kDiskBytes);
  ASSERT_TRUE(reference_disk.has_value()) << reference_disk.error();
  Connection db = prepare((*disk)->path());
  Connection reference = prepare((*reference_disk)->path());
  // Every tenth of the stored draws, each on a page of its own, rewritten.
  constexpr unsigned kRewrittenField = 42;
  std::vector<ResultLine> lines;
  for (ResultLine& line : kl8_lines(1000)) {
    // Keeps periods 1, 11, 21 up to 991, which makes 100 lines.
    if (std::stoi(line[0]) % 10 != 1) continue;
    line[kRewrittenField] = "rewritten";
    lines.push_back(std::move(line));
  }

  // On the reference disk the same rows go into one transaction through the
  // store's own statement, with the values the store binds (those of the
  // stored rows but the rewritten field): the disk must fill inside it and
  // undo only the failed statement, or this case is a whole-transaction
  // rollback, which the case above covers.
  {
    const database::Game& kl8 = known_game("kl8");
    std::string names;
    // columns.size() marks the field as not found until the loop meets it.
    size_t rewritten_column = kl8.columns.size();
    for (size_t i = 0; i < kl8.columns.size(); ++i) {
      names += fmt::format("{}{}", i == 0 ? "" : ", ", kl8.columns[i].name());
      if (kl8.columns[i].line_field == kRewrittenField) rewritten_column = i;
    }
    ASSERT_LT(rewritten_column, kl8.columns.size());
    std::vector<std::vector<database::StatementValue>> values;
    for (const ResultLine& line : lines) {
      // The values come from the stored row, so the bound values equal the store's except for the
      // rewritten field.
      auto stored = rows(reference.get(), fmt::format("SELECT {} FROM kl8 WHERE period = '{}'", names, line[0]));
      ASSERT_EQ(stored.size(), 1u) << line[0];
      stored[0][rewritten_column] = "rewritten";
      values.emplace_back(stored[0].begin(), stored[0].end());
    }
    auto statement = database::Statement::prepare(reference, insert_statement(kl8, Row::Full));
    ASSERT_TRUE(statement.has_value()) << statement.error().text;
    ASSERT_TRUE(database::execute_statement(reference, "BEGIN").has_value());
    std::expected<void, database::DbError> written;
    for (const auto& row : values) {
      if (written = statement->run(row); !written) break;
    }
    ASSERT_FALSE(written.has_value()) << "the rows fit in one transaction, so no statement fails";
    EXPECT_EQ(written.error().text, "database or disk is full");
    ASSERT_FALSE(sqlite3_get_autocommit(reference.get()))
        << "the full disk rolled the whole transaction back, not only the failed statement";
    // Undoes the whole probe so that the reference is back in its prepared state.
    ASSERT_TRUE(database::execute_statement(reference, "ROLLBACK").has_value());
  }
  // With one row's journal at a time, every rewritten row fits.
  ASSERT_EQ(stored_one_at_a_time(reference, lines), 100);
  const std::string rewritten =
      "SELECT count(*) || ' ' || group_concat(period) FROM (SELECT period FROM kl8 WHERE total_sales = 'rewritten' "
      "ORDER BY period + 0)";

  // The game still fails with the full disk's cause, though the rows were kept.
  EXPECT_EQ(insert_other_records(db, "kl8", lines, 20),
            std::unexpected(std::string("Failed to insert KL8 record: database or disk is full")));
  EXPECT_TRUE(sqlite3_get_autocommit(db.get()));
  // The rewritten periods match the reference's. The count stays 1000 because each rewrite
  // replaces a draw that is already stored.
  EXPECT_EQ(single(db.get(), rewritten), single(reference.get(), rewritten));
  EXPECT_EQ(single(db.get(), "SELECT count(*) FROM kl8"), "1000");
  EXPECT_EQ(single(db.get(), "PRAGMA integrity_check"), "ok");
}

TEST_F(StoreTest, EachGameNamesItsFailure) {
  // Each message is the game's own failure text followed by SQLite's cause.
  const std::pair<std::string_view, std::string> cases[] = {
      {"ssq", "Failed to insert SSQ record: no such table: ssq"},
      {"dlt", "Failed to insert DLT record: no such table: dlt"},
      {"fc3d", "Failed to insert fc3d record: no such table: fc3d"},
      {"p3", "Failed to insert p3 record: no such table: p3"},
      {"p5", "Failed to insert P5 record: no such table: p5"},
      {"qxc", "Failed to insert QXC record: no such table: qxc"},
      {"kl8", "Failed to insert KL8 record: no such table: kl8"},
  };
  for (const auto& [code, message] : cases) {
    // Each case drops a different table, so the earlier drops leave this game's table in place
    // until now.
    ASSERT_EQ(sqlite3_exec(db.get(), fmt::format("DROP TABLE {}", code).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    unsigned n = number_count_of(code);
    // A batch whose every line is skipped runs no statement, so the missing
    // table goes unnoticed.
    EXPECT_EQ(store(db, code, {make_line("1", n, n + 1), {"1", "2", "x"}}), 0u) << code;
    // 122 fields make a full row for every game, so a statement runs and meets the dropped table.
    EXPECT_EQ(store(db, code, {make_line("1", n, 122)}), std::unexpected(message));
  }
}

TEST(OpenSyncDatabase, SearchesWhereThePageLooks) {
  // The working directory is <root>/one/two; the executable is <root>/bin/kestrune.
  struct Case {
    std::string name;
    std::vector<std::string> files;        // data.db files below the root
    std::vector<std::string> directories;  // folders named data.db
    std::string chosen;                    // below the root; empty when it fails
    std::string error = {};                // the message, or its beginning
  };
  // The cases fix the search order. The working directory comes first, then its parent, then its
  // parent's parent. _up_ below the working directory comes before the executable's _up_, and the
  // executable's folder comes before its own _up_.
  const Case cases[] = {
      {"nothing", {}, {}, "", "Could not find data.db"},
      {"only beside the executable", {"bin/data.db"}, {}, "bin/data.db"},
      {"working directory first", {"one/two/data.db", "one/data.db", "data.db"}, {}, "one/two/data.db"},
      {"one up", {"one/data.db", "data.db", "bin/_up_/data.db"}, {}, "one/data.db"},
      {"two up", {"data.db", "one/two/_up_/data.db"}, {}, "data.db"},
      {"_up_ below the working directory", {"one/two/_up_/data.db", "bin/_up_/data.db"}, {}, "one/two/_up_/data.db"},
      {"beside the executable before its _up_", {"bin/_up_/data.db", "bin/data.db"}, {}, "bin/data.db"},
      {"_up_ beside the executable", {"bin/_up_/data.db"}, {}, "bin/_up_/data.db"},
      {"a folder named data.db", {"one/data.db"}, {"one/two/data.db"}, "", "Failed to open database: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    auto root = std::filesystem::current_path();
    std::filesystem::create_directories(root / "one/two");
    std::filesystem::create_directories(root / "bin");
    for (const std::string& file : c.files) {
      std::filesystem::create_directories((root / file).parent_path());
      std::ofstream(root / file).flush();
    }
    for (const std::string& directory : c.directories) std::filesystem::create_directories(root / directory);
    std::filesystem::current_path(root / "one/two");

    // The executable's path is handed in, so no real executable has to exist in bin.
    auto connection = open_sync_database([&] { return std::optional(root / "bin/kestrune"); });
    if (c.chosen.empty()) {
      ASSERT_FALSE(connection.has_value());
      EXPECT_TRUE(connection.error().starts_with(c.error)) << connection.error();
      // A message ending in ": " is only the beginning of the error, which must go on with more
      // text; any other message must match exactly.
      EXPECT_EQ(connection.error() == c.error, !c.error.ends_with(": ")) << connection.error();
    } else {
      ASSERT_TRUE(connection.has_value()) << connection.error();
      // Both sides are made canonical, since the file name SQLite reports may be spelled
      // differently from the constructed path.
      EXPECT_EQ(std::filesystem::canonical(sqlite3_db_filename(connection->get(), "main")),
                std::filesystem::canonical(root / c.chosen));
    }
  }
}

}  // namespace
}  // namespace tallyvane::data_update
