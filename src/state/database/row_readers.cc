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

// The reading plan of one game. Only the fixed columns can fail a row, and
// they are read first, in column order; the texts follow in declaration
// order so the record's text buffer is filled front to back.
struct Plan {
  std::vector<std::pair<int, ColumnKind>> fixed;
  std::vector<std::pair<int, TextField>> texts;
};

Plan plan_for(const Game& game) {
  Plan plan;
  for (int column = 0; column < static_cast<int>(game.columns.size()); ++column) {
    const Column& entry = game.columns[column];
    if (entry.kind == ColumnKind::Text) {
      plan.texts.emplace_back(column, entry.text);
    } else {
      plan.fixed.emplace_back(column, entry.kind);
    }
  }
  std::sort(plan.texts.begin(), plan.texts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return plan;
}

const Plan& plan_of(const Game& game) {
  static const auto plans = [] {
    std::vector<Plan> all;
    for (const Game& each : games()) all.push_back(plan_for(each));
    return all;
  }();
  return plans[game_index(game)];
}

std::optional<NumberList> LotteryRecord::*ball_list(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::RedBalls:
      return &LotteryRecord::red_balls;
    case ColumnKind::FrontBalls:
      return &LotteryRecord::front_balls;
    default:
      return &LotteryRecord::back_balls;
  }
}

std::expected<void, DbError> read_fixed(int column, ColumnKind kind, sqlite3_stmt* row, LotteryRecord& record) {
  switch (kind) {
    case ColumnKind::Period: {
      auto period = required_text(row, column);
      if (!period) return std::unexpected(std::move(period).error());
      record.period = std::move(*period);
      return {};
    }
    case ColumnKind::DrawDate: {
      auto date = date_text(row, column);
      if (!date) return std::unexpected(std::move(date).error());
      record.draw_date = std::move(*date);
      return {};
    }
    case ColumnKind::Numbers:
      record.numbers = number_list(row, column);
      return {};
    case ColumnKind::RedBalls:
    case ColumnKind::FrontBalls:
    case ColumnKind::BackBalls:
      record.*ball_list(kind) = number_list(row, column);
      return {};
    case ColumnKind::BlueBall: {
      auto ball = ball_number(row, column);
      if (!ball) return std::unexpected(std::move(ball).error());
      record.blue_ball = *ball;
      // An older row keeps the blue ball only as the 7th of its numbers.
      if (!record.blue_ball && record.numbers.size() > kBlueBallPosition) {
        record.blue_ball = record.numbers[kBlueBallPosition];
      }
      return {};
    }
    case ColumnKind::Text:
      return {};
  }
  return {};
}

}  // namespace

std::expected<LotteryRecord, DbError> read_record(const Game& game, sqlite3_stmt* row) {
  const Plan& plan = plan_of(game);
  LotteryRecord record;
  for (const auto& [column, kind] : plan.fixed) {
    if (auto read = read_fixed(column, kind, row, record); !read) return std::unexpected(std::move(read).error());
  }
  // The views stay valid until the next step; they let the record's text
  // buffer be sized once, exactly. A game has at most one column per field.
  std::array<std::pair<TextField, std::string_view>, kTextFieldCount> present;
  std::size_t count = 0;
  for (const auto& [column, field] : plan.texts) {
    if (auto value = valid_text_view(row, column)) present[count++] = {field, *value};
  }
  record.texts.assign_in_order(std::span(present).first(count));
  return record;
}

std::expected<LotteryRecord, DbError> read_ssq_row(sqlite3_stmt* row) { return read_record(known_game("ssq"), row); }
std::expected<LotteryRecord, DbError> read_dlt_row(sqlite3_stmt* row) { return read_record(known_game("dlt"), row); }
std::expected<LotteryRecord, DbError> read_fc3d_row(sqlite3_stmt* row) { return read_record(known_game("fc3d"), row); }
std::expected<LotteryRecord, DbError> read_p3_row(sqlite3_stmt* row) { return read_record(known_game("p3"), row); }
std::expected<LotteryRecord, DbError> read_p5_row(sqlite3_stmt* row) { return read_record(known_game("p5"), row); }
std::expected<LotteryRecord, DbError> read_qxc_row(sqlite3_stmt* row) { return read_record(known_game("qxc"), row); }
std::expected<LotteryRecord, DbError> read_kl8_row(sqlite3_stmt* row) { return read_record(known_game("kl8"), row); }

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
