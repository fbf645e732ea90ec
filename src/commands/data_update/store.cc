#include "commands/data_update/store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <exception>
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

// The statement values of one line's row, in the game's column order. The
// line is read, not consumed, so that a game's lines can be written a second
// time.
class RowBuilder {
 public:
  explicit RowBuilder(const Game& game) : game_(game) {}

  // False when the line is skipped; otherwise the row is ready until the next
  // call.
  bool build(const ResultLine& line) {
    if (line.size() < game_.minimum_fields) return false;
    numbers_.clear();
    for (unsigned i = 0; i < game_.number_count; ++i) {
      auto number = read_number(line[2 + i]);
      if (!number) return false;
      numbers_.push_back(*number);
    }
    row_ = line.size() >= game_.full_row_fields ? Row::Full : Row::Short;
    values_.clear();
    const auto columns = row_ == Row::Full ? game_.columns : game_.columns.first(database::kShortRowColumns);
    for (const Column& column : columns) append(column, line);
    return true;
  }

  Row row() const { return row_; }
  std::span<const StatementValue> values() const { return values_; }

 private:
  void append(const Column& column, const ResultLine& line) {
    const std::span<const std::uint32_t> numbers = numbers_;
    switch (column.kind) {
      case ColumnKind::Period:
      case ColumnKind::Text:
        values_.emplace_back(std::in_place_type<std::string>, column.line_field < line.size()
                                                                  ? std::string_view(line[column.line_field])
                                                                  : kMissingField);
        return;
      case ColumnKind::DrawDate:
        values_.emplace_back(normalize_draw_date(line[column.line_field]));
        return;
      case ColumnKind::BlueBall:
        values_.emplace_back(static_cast<std::int64_t>(numbers[column.line_field - 2]));
        return;
      case ColumnKind::Numbers:
      case ColumnKind::RedBalls:
      case ColumnKind::FrontBalls:
      case ColumnKind::BackBalls:
        values_.emplace_back(json_array(numbers.subspan(column.line_field - 2, column.width)));
        return;
    }
  }

  const Game& game_;
  Row row_ = Row::Full;
  std::vector<std::uint32_t> numbers_;
  std::vector<StatementValue> values_;
};

// Writes a game's rows through the connection. Each of the game's two row
// statements is prepared once for the batch: preparing a statement of 84
// columns costs far more than running it. Rows go into one transaction, which
// the first row opens, so a batch that writes nothing runs no statement; a
// transaction still open when the batch ends is rolled back.
class Batch {
 public:
  Batch(const Connection& connection, const Game& game) : connection_(connection), game_(game) {}
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  ~Batch() { roll_back(); }

  // Into the transaction, opening it first when none is open.
  std::expected<void, DbError> write(const RowBuilder& row) {
    if (!open_) {
      if (auto begun = database::execute_statement(connection_, "BEGIN"); !begun) return begun;
      open_ = true;
    }
    return run(row);
  }

  // Outside any transaction: the row is committed on its own.
  std::expected<void, DbError> write_alone(const RowBuilder& row) { return run(row); }

  // True while the transaction holds the rows written since it opened. A
  // failed statement (a full disk, an I/O error, no memory) may have made
  // SQLite roll it back by itself, taking those rows with it.
  bool holds_rows() const { return open_ && !sqlite3_get_autocommit(connection_.get()); }

  std::expected<void, DbError> commit() {
    if (!open_) return {};
    if (!holds_rows()) {
      open_ = false;
      return std::unexpected(DbError{"the transaction was rolled back"});
    }
    auto committed = database::execute_statement(connection_, "COMMIT");
    if (committed) open_ = false;
    return committed;
  }

  // Ends the transaction without its rows; false when the connection is still
  // inside one afterwards.
  bool roll_back() {
    if (holds_rows()) (void)database::execute_statement(connection_, "ROLLBACK");
    open_ = false;
    return sqlite3_get_autocommit(connection_.get());
  }

 private:
  std::expected<void, DbError> run(const RowBuilder& row) {
    std::optional<Statement>& statement = row.row() == Row::Full ? full_row_ : short_row_;
    if (!statement) {
      auto prepared = Statement::prepare(connection_, database::insert_statement(game_, row.row()));
      if (!prepared) return std::unexpected(std::move(prepared).error());
      statement = std::move(*prepared);
    }
    return statement->run(row.values());
  }

  const Connection& connection_;
  const Game& game_;
  bool open_ = false;
  std::optional<Statement> full_row_;
  std::optional<Statement> short_row_;
};

// How many rows the writing after a lost transaction commits at a time.
constexpr size_t kReplayRows = 256;

// Writes a game's lines again after the transaction that held them was lost,
// or the lines after a row that failed and was then stored on its own,
// keeping what a commit per row keeps: every row up to the first one that
// cannot be stored on its own. Committing each row costs a sync of the disk,
// so the rows go in transactions of kReplayRows, and only a transaction that
// is lost as well is written again one row at a time.
void write_again(Batch& batch, RowBuilder& row, std::span<const ResultLine> lines) {
  while (!lines.empty()) {
    size_t taken = 0;
    bool failed = false;
    for (size_t rows = 0; taken < lines.size() && rows < kReplayRows && !failed; ++taken) {
      if (!row.build(lines[taken])) continue;
      failed = !batch.write(row);
      ++rows;
    }
    std::span<const ResultLine> chunk = lines.first(taken);
    lines = lines.subspan(taken);
    if (!failed && batch.commit()) continue;
    if (!batch.roll_back()) return;
    for (const ResultLine& line : chunk) {
      if (row.build(line) && !batch.write_alone(row)) return;
    }
  }
}

// Writes the lines; the count of rows written, or the error of the first row
// that failed.
std::expected<std::uint64_t, DbError> store_rows(const Connection& connection, const Game& game,
                                                 std::span<const ResultLine> lines) {
  RowBuilder row(game);
  Batch batch(connection, game);
  std::uint64_t count = 0;
  std::expected<void, DbError> written;
  bool thrown = false;
  size_t failed = 0;
  for (; failed < lines.size(); ++failed) {
    try {
      if (!row.build(lines[failed])) continue;
      written = batch.write(row);
    } catch (const std::exception& error) {
      // Running out of memory while a row is built or bound: no statement of
      // its ran, so the rows before it are kept as after a failed statement.
      written = std::unexpected(DbError{error.what()});
      thrown = true;
    }
    if (!written) break;
    ++count;
  }
  if (written) {
    if (written = batch.commit(); written) return count;
  } else if (thrown) {
    if (!batch.commit() && batch.roll_back()) write_again(batch, row, lines.first(failed));
    return std::unexpected(std::move(written).error());
  } else if (batch.holds_rows() && batch.commit()) {
    // The failed statement alone was undone; the rows before it are stored.
    // Its row may still fit on its own, as when the transaction's journal
    // filled the disk, and a commit per row would then go on.
    const std::span<const ResultLine> rest = lines.subspan(failed);
    if (row.build(rest.front()) && batch.write_alone(row)) write_again(batch, row, rest.subspan(1));
    return std::unexpected(std::move(written).error());
  }
  if (batch.roll_back()) write_again(batch, row, lines);
  return std::unexpected(std::move(written).error());
}

}  // namespace

std::expected<std::uint64_t, std::string> insert_records(const Connection& connection, const Game& game,
                                                         std::vector<ResultLine> lines) {
  std::string cause;
  // Memory may also run out while lines are written again after a failure:
  // the game fails then too, and what was committed stays.
  try {
    auto count = store_rows(connection, game, lines);
    if (count) return *count;
    cause = std::move(count).error().text;
  } catch (const std::exception& error) {
    cause = error.what();
  }
  return std::unexpected(fmt::format(fmt::runtime(game.insert_failure), cause));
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
