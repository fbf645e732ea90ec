#include "state/database/row_readers.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "state/database/number_list.h"
#include "state/database/utf8.h"

namespace tallyvane::database {

namespace {

constexpr std::size_t kBlueBallPosition = 6;  // the 7th of the ssq numbers

std::string_view storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "an integer";
    case SQLITE_FLOAT:
      return "a real";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "a blob";
    default:
      return "null";
  }
}

DbError column_error(sqlite3_stmt* row, int column, std::string_view found, std::string_view expected) {
  return DbError{fmt::format("column {} (index {}) holds {}, expected {}", sqlite3_column_name(row, column), column,
                             found, expected)};
}

// The column's bytes when it holds text; the view lives until the next step.
// The value is read through its sqlite3_value: one column call instead of
// three, which matters at 83 columns a row. The connection belongs to this
// thread alone, so the unprotected value is safe to read.
std::optional<std::string_view> text_view(sqlite3_stmt* row, int column) {
  sqlite3_value* value = sqlite3_column_value(row, column);
  if (sqlite3_value_type(value) != SQLITE_TEXT) return std::nullopt;
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  const int size = sqlite3_value_bytes(value);
  if (bytes == nullptr) return std::string_view();
  return std::string_view(bytes, static_cast<std::size_t>(size));
}

std::optional<std::string_view> valid_text_view(sqlite3_stmt* row, int column) {
  auto text = text_view(row, column);
  if (text && !is_valid_utf8(*text)) return std::nullopt;
  return text;
}

// Text the record cannot do without: NULL, a number, a blob or ill-formed
// UTF-8 are row errors.
std::expected<std::string, DbError> required_text(sqlite3_stmt* row, int column) {
  const int type = sqlite3_column_type(row, column);
  if (type != SQLITE_TEXT) return std::unexpected(column_error(row, column, storage_class_name(type), "text"));
  auto text = valid_text_view(row, column);
  if (!text) return std::unexpected(column_error(row, column, "text that is not UTF-8", "text"));
  return std::string(*text);
}

// Like required text, but NULL reads as absent.
std::expected<std::optional<std::string>, DbError> date_text(sqlite3_stmt* row, int column) {
  if (sqlite3_column_type(row, column) == SQLITE_NULL) return std::nullopt;
  return required_text(row, column);
}

NumberList number_list(sqlite3_stmt* row, int column) { return parse_number_list(valid_text_view(row, column)); }

// An integer from 0 to 4294967295, or NULL; anything else is a row error.
std::expected<std::optional<std::uint32_t>, DbError> ball_number(sqlite3_stmt* row, int column) {
  constexpr std::string_view kExpected = "an integer from 0 to 4294967295";
  const int type = sqlite3_column_type(row, column);
  if (type == SQLITE_NULL) return std::nullopt;
  if (type != SQLITE_INTEGER) return std::unexpected(column_error(row, column, storage_class_name(type), kExpected));
  const sqlite3_int64 value = sqlite3_column_int64(row, column);
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(column_error(row, column, fmt::format("the integer {}", value), kExpected));
  }
  return static_cast<std::uint32_t>(value);
}

// How one of the columns before the texts fills the record.
enum class Way { Period, DrawDate, Numbers, BallList, BlueBall };

struct FixedColumn {
  int column;
  Way way;
  std::optional<NumberList> LotteryRecord::*list = nullptr;
};

struct TextColumn {
  int column;
  TextField field;
};

// The reading plan of one game. Only the fixed columns can fail a row, and
// they are read first, in column order; the texts follow in declaration
// order so the record's text buffer is filled front to back.
struct Plan {
  std::vector<FixedColumn> fixed;
  std::vector<TextColumn> texts;
};

Plan plan_for(const Game& game) {
  Plan plan;
  for (int column = 0; column < static_cast<int>(game.columns.size()); ++column) {
    const std::string_view name = game.columns[column];
    if (name == "period") {
      plan.fixed.push_back({column, Way::Period});
    } else if (name == "draw_date") {
      plan.fixed.push_back({column, Way::DrawDate});
    } else if (name == "numbers") {
      plan.fixed.push_back({column, Way::Numbers});
    } else if (name == "blue_ball") {
      plan.fixed.push_back({column, Way::BlueBall});
    } else if (name == "red_balls") {
      plan.fixed.push_back({column, Way::BallList, &LotteryRecord::red_balls});
    } else if (name == "front_balls") {
      plan.fixed.push_back({column, Way::BallList, &LotteryRecord::front_balls});
    } else if (name == "back_balls") {
      plan.fixed.push_back({column, Way::BallList, &LotteryRecord::back_balls});
    } else {
      plan.texts.push_back({column, *find_text_field(name)});
    }
  }
  std::sort(plan.texts.begin(), plan.texts.end(),
            [](const TextColumn& a, const TextColumn& b) { return a.field < b.field; });
  return plan;
}

std::expected<void, DbError> read_fixed(const FixedColumn& fixed, sqlite3_stmt* row, LotteryRecord& record) {
  switch (fixed.way) {
    case Way::Period: {
      auto period = required_text(row, fixed.column);
      if (!period) return std::unexpected(std::move(period).error());
      record.period = std::move(*period);
      return {};
    }
    case Way::DrawDate: {
      auto date = date_text(row, fixed.column);
      if (!date) return std::unexpected(std::move(date).error());
      record.draw_date = std::move(*date);
      return {};
    }
    case Way::Numbers:
      record.numbers = number_list(row, fixed.column);
      return {};
    case Way::BallList:
      record.*fixed.list = number_list(row, fixed.column);
      return {};
    case Way::BlueBall: {
      auto ball = ball_number(row, fixed.column);
      if (!ball) return std::unexpected(std::move(ball).error());
      record.blue_ball = *ball;
      // An older row keeps the blue ball only as the 7th of its numbers.
      if (!record.blue_ball && record.numbers.size() > kBlueBallPosition) {
        record.blue_ball = record.numbers[kBlueBallPosition];
      }
      return {};
    }
  }
  return {};
}

std::expected<LotteryRecord, DbError> read_row(const Plan& plan, sqlite3_stmt* row) {
  LotteryRecord record;
  for (const FixedColumn& fixed : plan.fixed) {
    if (auto read = read_fixed(fixed, row, record); !read) return std::unexpected(std::move(read).error());
  }
  // The views stay valid until the next step; they let the record's text
  // buffer be sized once, exactly. A game has at most one column per field.
  std::array<std::pair<TextField, std::string_view>, kTextFieldCount> present;
  std::size_t count = 0;
  for (const TextColumn& text : plan.texts) {
    if (auto value = valid_text_view(row, text.column)) present[count++] = {text.field, *value};
  }
  record.texts.assign_in_order(std::span(present).first(count));
  return record;
}

std::expected<LotteryRecord, DbError> read_game_row(std::string_view code, sqlite3_stmt* row) {
  static const auto plans = [] {
    std::vector<std::pair<std::string_view, Plan>> all;
    for (const Game& game : games()) all.emplace_back(game.code, plan_for(game));
    return all;
  }();
  for (const auto& [game_code, plan] : plans) {
    if (game_code == code) return read_row(plan, row);
  }
  return std::unexpected(DbError{fmt::format("no reader for {}", code)});
}

struct ReaderEntry {
  std::string_view code;
  RowReader reader;
};

constexpr std::array<ReaderEntry, 7> kReaders{{
    {"ssq", read_ssq_row},
    {"dlt", read_dlt_row},
    {"fc3d", read_fc3d_row},
    {"p3", read_p3_row},
    {"p5", read_p5_row},
    {"qxc", read_qxc_row},
    {"kl8", read_kl8_row},
}};

}  // namespace

std::expected<LotteryRecord, DbError> read_ssq_row(sqlite3_stmt* row) { return read_game_row("ssq", row); }
std::expected<LotteryRecord, DbError> read_dlt_row(sqlite3_stmt* row) { return read_game_row("dlt", row); }
std::expected<LotteryRecord, DbError> read_fc3d_row(sqlite3_stmt* row) { return read_game_row("fc3d", row); }
std::expected<LotteryRecord, DbError> read_p3_row(sqlite3_stmt* row) { return read_game_row("p3", row); }
std::expected<LotteryRecord, DbError> read_p5_row(sqlite3_stmt* row) { return read_game_row("p5", row); }
std::expected<LotteryRecord, DbError> read_qxc_row(sqlite3_stmt* row) { return read_game_row("qxc", row); }
std::expected<LotteryRecord, DbError> read_kl8_row(sqlite3_stmt* row) { return read_game_row("kl8", row); }

RowReader row_reader(const Game& game) {
  for (const ReaderEntry& entry : kReaders) {
    if (entry.code == game.code) return entry.reader;
  }
  return nullptr;
}

std::optional<std::string> get_optional_text(sqlite3_stmt* row, int column) {
  auto text = valid_text_view(row, column);
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::expected<std::uint64_t, DbError> count_rows(const Connection& connection, std::string_view table) {
  auto statement = Statement::prepare(connection, fmt::format("SELECT COUNT(*) FROM {}", quote_identifier(table)));
  if (!statement) return std::unexpected(std::move(statement).error());
  if (statement->parameter_count() != 0) return std::unexpected(DbError{"the count statement expects parameters"});
  auto stepped = step(connection, *statement);
  if (!stepped) return std::unexpected(std::move(stepped).error());
  if (*stepped != Step::Row) return std::unexpected(DbError{"the count gave no row"});
  const int type = sqlite3_column_type(statement->get(), 0);
  const sqlite3_int64 count = sqlite3_column_int64(statement->get(), 0);
  if (type != SQLITE_INTEGER || count < 0) {
    return std::unexpected(column_error(statement->get(), 0, storage_class_name(type), "a non-negative integer"));
  }
  return static_cast<std::uint64_t>(count);
}

std::expected<LotteryType, DbError> read_lottery_type_row(const Connection& connection, sqlite3_stmt* row) {
  auto id = required_text(row, 0);
  if (!id) return std::unexpected(std::move(id).error());
  auto name = required_text(row, 1);
  if (!name) return std::unexpected(std::move(name).error());
  const std::uint64_t total = count_rows(connection, *id).value_or(0);
  return LotteryType{std::move(*id), std::move(*name), total};
}

}  // namespace tallyvane::database
