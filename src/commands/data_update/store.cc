#include "commands/data_update/store.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <charconv>
#include <optional>
#include <span>

#include "commands/data_update/game_layouts.h"
#include "commands/data_update/sync_database.h"
#include "commands/data_update/text_fields.h"

namespace tallyvane::data_update {

namespace {

constexpr unsigned kSsqMinimumFields = 31;
constexpr unsigned kDltMinimumFields = 45;
constexpr unsigned kSsqDltNumberCount = 7;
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
  Batch(sqlite3* db, const GameLayout& layout) : db_(db), layout_(layout) {}
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  ~Batch() {
    if (open_) execute_statement(db_, "ROLLBACK");
  }

  std::expected<void, std::string> write(bool full_row, std::span<const StatementValue> values) {
    if (!open_) {
      if (auto begun = execute_statement(db_, "BEGIN"); !begun) return begun;
      open_ = true;
    }
    std::optional<PreparedStatement>& statement = full_row ? full_row_ : short_row_;
    if (!statement) {
      auto prepared = PreparedStatement::prepare(db_, full_row ? layout_.full_statement : layout_.short_statement);
      if (!prepared) return std::unexpected(std::move(prepared).error());
      statement = std::move(*prepared);
    }
    return statement->run(values);
  }

  std::expected<void, std::string> commit() {
    full_row_.reset();
    short_row_.reset();
    if (!open_) return {};
    // A failed statement may have ended the transaction already, taking the
    // earlier rows with it; there is nothing left to commit then.
    if (sqlite3_get_autocommit(db_)) {
      open_ = false;
      return {};
    }
    auto committed = execute_statement(db_, "COMMIT");
    if (committed) open_ = false;
    return committed;
  }

 private:
  sqlite3* db_;
  const GameLayout& layout_;
  bool open_ = false;
  std::optional<PreparedStatement> full_row_;
  std::optional<PreparedStatement> short_row_;
};

std::expected<std::uint64_t, std::string> insert_lines(sqlite3* db, const GameLayout& layout, unsigned minimum_fields,
                                                       unsigned number_count, std::vector<ResultLine> lines) {
  auto failure = [&](const std::string& error) {
    return std::unexpected(fmt::format(fmt::runtime(layout.failure_message), error));
  };
  Batch batch(db, layout);
  std::uint64_t count = 0;
  std::vector<std::uint32_t> numbers;
  std::vector<StatementValue> values;
  for (ResultLine& line : lines) {
    if (line.size() < minimum_fields) continue;
    std::string draw_date = normalize_draw_date(line[1]);
    numbers.clear();
    for (unsigned i = 0; i < number_count; ++i) {
      auto number = read_number(line[2 + i]);
      if (!number) break;
      numbers.push_back(*number);
    }
    if (numbers.size() != number_count) continue;

    bool full_row = line.size() >= layout.full_row_fields;
    values.clear();
    values.emplace_back(std::move(line[0]));
    values.emplace_back(std::move(draw_date));
    values.emplace_back(json_array(numbers));
    if (full_row) {
      std::span<const std::uint32_t> drawn = numbers;
      if (layout.ball_lists == BallLists::RedAndBlue) {
        values.emplace_back(json_array(drawn.first(6)));
        values.emplace_back(static_cast<std::int64_t>(drawn[6]));
      } else if (layout.ball_lists == BallLists::FrontAndBack) {
        values.emplace_back(json_array(drawn.first(5)));
        values.emplace_back(json_array(drawn.subspan(5, 2)));
      }
      for (const TextColumn& column : layout.columns) {
        values.emplace_back(column.field < line.size() ? std::move(line[column.field]) : std::string(kMissingField));
      }
    }
    auto written = batch.write(full_row, values);
    if (!written) {
      batch.commit();
      return failure(written.error());
    }
    ++count;
  }
  if (auto committed = batch.commit(); !committed) return failure(committed.error());
  return count;
}

}  // namespace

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

std::expected<std::uint64_t, std::string> insert_ssq_records(sqlite3* db, std::vector<ResultLine> lines) {
  return insert_lines(db, *find_game_layout("ssq"), kSsqMinimumFields, kSsqDltNumberCount, std::move(lines));
}

std::expected<std::uint64_t, std::string> insert_dlt_records(sqlite3* db, std::vector<ResultLine> lines) {
  return insert_lines(db, *find_game_layout("dlt"), kDltMinimumFields, kSsqDltNumberCount, std::move(lines));
}

std::expected<std::uint64_t, std::string> insert_other_records(sqlite3* db, std::string_view code,
                                                               std::vector<ResultLine> lines, unsigned number_count) {
  const GameLayout* layout = find_game_layout(code);
  if (!layout || layout->ball_lists != BallLists::None) {
    return std::unexpected(fmt::format("no result-line layout for game {:?}", code));
  }
  return insert_lines(db, *layout, number_count + 2, number_count, std::move(lines));
}

}  // namespace tallyvane::data_update
