#include "commands/data_update/store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <optional>
#include <span>

#include "commands/data_update/text_fields.h"

namespace tallyvane::data_update {

namespace {

using database::Column;
using database::ColumnKind;
using database::Connection;
using database::DbError;
using database::Game;
using database::Row;
using database::Statement;
using database::StatementValue;

constexpr std::string_view kMissingField = "0";

bool all_ascii_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// An optional "+", then ASCII digits only, within 32 bits.
std::optional<std::uint32_t> read_number(std::string_view field) {
  field = trim_white_space(field);
  if (field.starts_with('+')) field.remove_prefix(1);
  if (field.empty() || !all_ascii_digits(field)) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

std::string json_array(std::span<const std::uint32_t> values) {
  std::string text = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(values[i]);
  }
  text += ']';
  return text;
}

// One game's rows share a transaction that is opened by the first row, so a
// batch that writes nothing runs no statement at all. Each of the game's two
// row statements is prepared once for the batch: preparing a statement of 84
// columns costs far more than running it.
class Batch {
 public:
  Batch(const Connection& connection, const Game& game) : connection_(connection), game_(game) {}
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  ~Batch() {
    if (open_) (void)database::execute_statement(connection_, "ROLLBACK");
  }

  std::expected<void, DbError> write(Row row, std::span<const StatementValue> values) {
    if (!open_) {
      if (auto begun = database::execute_statement(connection_, "BEGIN"); !begun) return begun;
      open_ = true;
    }
    std::optional<Statement>& statement = row == Row::Full ? full_row_ : short_row_;
    if (!statement) {
      auto prepared = Statement::prepare(connection_, database::insert_statement(game_, row));
      if (!prepared) return std::unexpected(std::move(prepared).error());
      statement = std::move(*prepared);
    }
    return statement->run(values);
  }

  std::expected<void, DbError> commit() {
    full_row_.reset();
    short_row_.reset();
    if (!open_) return {};
    // A failed statement may have ended the transaction already, taking the
    // earlier rows with it; there is nothing left to commit then.
    if (sqlite3_get_autocommit(connection_.get())) {
      open_ = false;
      return {};
    }
    auto committed = database::execute_statement(connection_, "COMMIT");
    if (committed) open_ = false;
    return committed;
  }

 private:
  const Connection& connection_;
  const Game& game_;
  bool open_ = false;
  std::optional<Statement> full_row_;
  std::optional<Statement> short_row_;
};

// Appends the value of one column. Text fields are moved out of the line:
// each is read by one column only.
void append_value(std::vector<StatementValue>& values, const Column& column, ResultLine& line,
                  std::span<const std::uint32_t> numbers) {
  switch (column.kind) {
    case ColumnKind::Period:
    case ColumnKind::Text:
      if (column.line_field < line.size()) {
        values.emplace_back(std::move(line[column.line_field]));
      } else {
        values.emplace_back(std::string(kMissingField));
      }
      return;
    case ColumnKind::DrawDate:
      values.emplace_back(normalize_draw_date(line[column.line_field]));
      return;
    case ColumnKind::BlueBall:
      values.emplace_back(static_cast<std::int64_t>(numbers[column.line_field - 2]));
      return;
    case ColumnKind::Numbers:
    case ColumnKind::RedBalls:
    case ColumnKind::FrontBalls:
    case ColumnKind::BackBalls:
      values.emplace_back(json_array(numbers.subspan(column.line_field - 2, column.width)));
      return;
  }
}

}  // namespace

std::expected<std::uint64_t, std::string> insert_records(const Connection& connection, const Game& game,
                                                         std::vector<ResultLine> lines) {
  auto failure = [&game](const DbError& error) {
    return std::unexpected(fmt::format(fmt::runtime(game.insert_failure), error.text));
  };
  Batch batch(connection, game);
  std::uint64_t count = 0;
  std::vector<std::uint32_t> numbers;
  std::vector<StatementValue> values;
  for (ResultLine& line : lines) {
    if (line.size() < game.minimum_fields) continue;
    numbers.clear();
    for (unsigned i = 0; i < game.number_count; ++i) {
      auto number = read_number(line[2 + i]);
      if (!number) break;
      numbers.push_back(*number);
    }
    if (numbers.size() != game.number_count) continue;

    const Row row = line.size() >= game.full_row_fields ? Row::Full : Row::Short;
    const auto columns = row == Row::Full ? game.columns : game.columns.first(database::kShortRowColumns);
    values.clear();
    for (const Column& column : columns) append_value(values, column, line, numbers);
    auto written = batch.write(row, values);
    if (!written) {
      (void)batch.commit();
      return failure(written.error());
    }
    ++count;
  }
  if (auto committed = batch.commit(); !committed) return failure(committed.error());
  return count;
}

std::string normalize_draw_date(std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  if (trimmed.size() == 8 && all_ascii_digits(trimmed)) {
    return fmt::format("{}-{}-{}", trimmed.substr(0, 4), trimmed.substr(4, 2), trimmed.substr(6, 2));
  }
  if (trimmed.find('/') != std::string_view::npos) {
    std::vector<std::string_view> pieces;
    std::string_view rest = trimmed;
    for (size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1)) {
      pieces.push_back(rest.substr(0, slash));
    }
    pieces.push_back(rest);
    if (pieces.size() == 3) return fmt::format("{}-{}-{}", pieces[0], pieces[1], pieces[2]);
  }
  return std::string(trimmed);
}

std::expected<std::uint64_t, std::string> insert_ssq_records(const Connection& connection,
                                                             std::vector<ResultLine> lines) {
  return insert_records(connection, database::known_game("ssq"), std::move(lines));
}

std::expected<std::uint64_t, std::string> insert_dlt_records(const Connection& connection,
                                                             std::vector<ResultLine> lines) {
  return insert_records(connection, database::known_game("dlt"), std::move(lines));
}

std::expected<std::uint64_t, std::string> insert_other_records(const Connection& connection, std::string_view code,
                                                               std::vector<ResultLine> lines, unsigned number_count) {
  const Game* game = database::find_game(code);
  if (!game || game->balls != database::BallLayout::None || game->number_count != number_count) {
    return std::unexpected(fmt::format("no result-line layout for game {:?}", code));
  }
  return insert_records(connection, *game, std::move(lines));
}

}  // namespace tallyvane::data_update
