// A downloaded result file, split as the synchronisation splits it and stored
// into an in-memory data.db by the game's insert function. The splitting
// loses nothing but white space and line ends, and every stored row reads
// back with the fields of the last line of its period.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/data_update/testing/fixture_schema.h"
#include "commands/data_update/sources.h"
#include "commands/data_update/store.h"
#include "commands/data_update/text_fields.h"
#include "fuzz/check.h"
#include "state/database/games.h"
#include "state/database/number_list.h"
#include "state/database/sqlite.h"
#include "state/database/utf8.h"

namespace {

using namespace tallyvane::data_update;
using tallyvane::database::Column;
using tallyvane::database::ColumnKind;
using tallyvane::database::Game;

// The shortest line that the two big games store; the other games need only
// period, date and their numbers.
unsigned minimum_fields(const LotterySource& game) {
  // For any other game a line needs the period, the date and number_count numbers, so number_count
  // 5 requires 7 fields.
  if (game.code == "ssq") return 31;
  if (game.code == "dlt") return 45;
  return game.number_count + 2;
}

// True for the empty string too, which the gaps between adjacent fields can be.
bool is_white_space(std::string_view text) { return trim_white_space(text).empty(); }

// Walks a cursor through text: each line must be the next bytes, followed by "\r\n" or "\n" unless
// it ends the text, and the cursor must reach the end, so the lines and their line ends rebuild
// text exactly.
void check_lines(std::string_view text, const std::vector<std::string_view>& lines) {
  std::size_t at = 0;
  for (std::string_view line : lines) {
    FUZZ_CHECK(text.substr(at, line.size()) == line);
    FUZZ_CHECK(line.find('\n') == std::string_view::npos);
    at += line.size();
    if (at == text.size()) break;
    std::string_view end = text.substr(at).starts_with("\r\n") ? "\r\n" : "\n";
    FUZZ_CHECK(text.substr(at).starts_with(end));
    // A line ending in '\r' followed by "\n" means the splitter kept the carriage return of a
    // "\r\n" end.
    FUZZ_CHECK(!(end == "\n" && line.ends_with('\r')));
    at += end.size();
  }
  FUZZ_CHECK(at == text.size());
}

// Each field must be a non-empty, already trimmed view into line that does not split further, the
// fields must come in order, and the bytes before, between and after them must be white space
// only, so nothing but white space is dropped.
void check_fields(std::string_view line, const std::vector<std::string_view>& fields) {
  std::size_t at = 0;
  for (std::string_view field : fields) {
    FUZZ_CHECK(!field.empty() && trim_white_space(field) == field && split_fields(field).size() == 1);
    FUZZ_CHECK(field.data() >= line.data() + at && field.data() + field.size() <= line.data() + line.size());
    // The field's offset in line, taken from its pointer; the check above keeps it at or after the
    // cursor.
    std::size_t found = static_cast<std::size_t>(field.data() - line.data());
    FUZZ_CHECK(is_white_space(line.substr(at, found - at)));
    at = found + field.size();
  }
  FUZZ_CHECK(is_white_space(line.substr(at)));
}

// Accepts an optional '+' and one or more decimal digits, leading zeros allowed, so "+007" gives
// 7. The bound is checked after each digit, so "4294967296" fails on its last digit and value
// never overflows 64 bits.
std::optional<std::uint32_t> number(std::string_view field) {
  if (field.starts_with('+')) field.remove_prefix(1);
  if (field.empty() || field.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : field) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

// Eight digits gain dashes, "12345678" becoming "1234-56-78"; text with exactly two '/' has them
// replaced, "a/b/c" becoming "a-b-c"; anything else is kept as it is.
std::string expected_date(std::string field) {
  if (field.size() == 8 && field.find_first_not_of("0123456789") == std::string::npos) {
    return field.substr(0, 4) + "-" + field.substr(4, 2) + "-" + field.substr(6, 2);
  }
  if (std::count(field.begin(), field.end(), '/') == 2) std::replace(field.begin(), field.end(), '/', '-');
  return field;
}

// Same list form as the stored text: "[1,2,3]", or "[]" for no numbers.
std::string written(const std::vector<std::uint32_t>& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
  return text + "]";
}

// What one stored line must read back as, column by column; null for none.
using Row = std::vector<std::optional<std::string>>;

// The first column is read as period, then the remaining columns in the game's order, matching the
// cell order expected_row builds.
std::string select_all(const Game& game) {
  std::string sql = "SELECT period";
  for (const Column& column : game.columns.subspan(1)) sql += ", " + std::string(column.name());
  return sql + " FROM " + std::string(game.code);
}

// The first three cells are the period, the rewritten date and all numbers as a list. Later
// columns are null unless the line has full_row_fields fields; then ball columns take slices of
// numbers (RedBalls the first six, BlueBall the seventh, FrontBalls the first five, BackBalls the
// sixth and seventh) and other columns take the line field at line_field, or "0" when the line is
// shorter.
Row expected_row(const Game& game, const ResultLine& line, const std::vector<std::uint32_t>& numbers) {
  Row row = {line[0], expected_date(line[1]), written(numbers)};
  bool full = line.size() >= game.full_row_fields;
  auto drawn = [&](std::size_t from, std::size_t count) {
    return std::vector<std::uint32_t>(numbers.begin() + from, numbers.begin() + from + count);
  };
  for (const Column& column : game.columns.subspan(3)) {
    if (!full) {
      row.push_back(std::nullopt);
      continue;
    }
    switch (column.kind) {
      case ColumnKind::RedBalls:
        row.push_back(written(drawn(0, 6)));
        break;
      case ColumnKind::BlueBall:
        row.push_back(std::to_string(numbers[6]));
        break;
      case ColumnKind::FrontBalls:
        row.push_back(written(drawn(0, 5)));
        break;
      case ColumnKind::BackBalls:
        row.push_back(written(drawn(5, 2)));
        break;
      default:
        // Compared as text because stored_rows reads every cell through sqlite3_column_text.
        row.push_back(column.line_field < line.size() ? line[column.line_field] : "0");
    }
  }
  return row;
}

// Reads every row of the game's table as text or null cells, keyed by the period in the first
// cell; a prepare failure stops the fuzzer.
std::map<std::string, Row> stored_rows(sqlite3* db, const Game& game) {
  std::map<std::string, Row> rows;
  sqlite3_stmt* statement = nullptr;
  std::string sql = select_all(game);
  FUZZ_CHECK(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    Row row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      if (text)
        row.emplace_back(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i))));
      else
        row.emplace_back(std::nullopt);
    }
    FUZZ_CHECK(row[0].has_value());
    rows[*row[0]] = std::move(row);
  }
  sqlite3_finalize(statement);
  return rows;
}

// One in-memory database holding the fixture schema, built on first use and kept for all later
// inputs, so each input clears its own table before inserting.
const tallyvane::database::Connection& database() {
  static tallyvane::database::Connection db = [] {
    auto opened = tallyvane::database::open_connection(":memory:");
    FUZZ_CHECK(opened.has_value());
    FUZZ_CHECK(sqlite3_exec(opened->get(), testing::fixture_schema_sql().c_str(), nullptr, nullptr, nullptr) ==
               SQLITE_OK);
    return std::move(*opened);
  }();
  return db;
}

}  // namespace

// The first byte picks the game ('0' to '6' in the order of LOTTERY_SOURCES),
// the rest is the downloaded body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no byte to pick a game with.
  if (size == 0) return 0;
  // The subtraction wraps in 8 bits before the modulo, so bytes below '0' also land on some game
  // instead of being rejected.
  const LotterySource& game = LOTTERY_SOURCES[static_cast<std::uint8_t>(data[0] - '0') % LOTTERY_SOURCES.size()];
  std::string body = tallyvane::database::utf8_lossy(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  std::vector<ResultLine> lines;
  std::vector<std::string_view> split = split_lines(body);
  check_lines(body, split);
  for (std::string_view line : split) {
    std::vector<std::string_view> fields = split_fields(line);
    check_fields(line, fields);
    // Lines of fewer than three fields never reach the insert functions.
    if (fields.size() >= 3) lines.emplace_back(fields.begin(), fields.end());
  }

  // Keyed by period, so a later line with the same period replaces an earlier one, as the stored
  // table must.
  std::map<std::string, Row> expected;
  std::uint64_t storable = 0;
  for (const ResultLine& line : lines) {
    // Lines that are too short, or whose first number_count number fields do not all parse, are
    // skipped and not counted.
    if (line.size() < minimum_fields(game)) continue;
    std::vector<std::uint32_t> numbers;
    for (unsigned i = 0; i < game.number_count; ++i) {
      if (auto value = number(line[2 + i]))
        numbers.push_back(*value);
      else
        break;
    }
    if (numbers.size() != game.number_count) continue;
    // Counts every accepted line, repeated periods included, so the insert count must match lines
    // accepted, not rows left in the table.
    ++storable;
    expected[line[0]] = expected_row(game, line, numbers);
    // The expected list text must read back through parse_number_list as the same numbers.
    FUZZ_CHECK(tallyvane::database::parse_number_list(*expected[line[0]][2]) == numbers);
  }

  const tallyvane::database::Connection& connection = database();
  sqlite3* db = connection.get();
  // Rows from earlier inputs remain in the shared connection until this clears them.
  FUZZ_CHECK(sqlite3_exec(db, ("DELETE FROM " + std::string(game.code)).c_str(), nullptr, nullptr, nullptr) ==
             SQLITE_OK);
  std::expected<std::uint64_t, std::string> count =
      game.code == "ssq"   ? insert_ssq_records(connection, std::move(lines))
      : game.code == "dlt" ? insert_dlt_records(connection, std::move(lines))
                           : insert_other_records(connection, game.code, std::move(lines), game.number_count);
  FUZZ_CHECK(count.has_value() && *count == storable);
  // Autocommit being on again means the insert function left no transaction open.
  FUZZ_CHECK(sqlite3_get_autocommit(db));
  FUZZ_CHECK(stored_rows(db, game) == expected);
  return 0;
}
