#include "state/database/games.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tallyvane::database {

namespace {

// What the rest of the program relies on, checked when it is built.

constexpr bool is_text(const Column& column) { return column.kind == ColumnKind::Text; }

// By value: g++ does not take pointers into the table as constants when
// built with UndefinedBehaviorSanitizer.
constexpr std::optional<Column> find_column(const Game& game, ColumnKind kind) {
  for (const Column& column : game.columns) {
    if (column.kind == kind) return column;
  }
  return std::nullopt;
}

// Period, date and numbers first, in that order: the short row is these three.
constexpr bool starts_with_the_short_row(const Game& game) {
  return game.columns.size() > kShortRowColumns && game.columns[0].kind == ColumnKind::Period &&
         game.columns[0].line_field == 0 && game.columns[1].kind == ColumnKind::DrawDate &&
         game.columns[1].line_field == 1 && game.columns[2].kind == ColumnKind::Numbers &&
         game.columns[2].line_field == 2 && game.columns[2].width == game.number_count;
}

// The row readers fill each record field at most once.
constexpr bool fills_each_field_once(const Game& game) {
  std::array<bool, kTextFieldCount> texts{};
  std::array<bool, static_cast<std::size_t>(ColumnKind::Text)> fixed{};
  for (const Column& column : game.columns) {
    bool& seen =
        is_text(column) ? texts[static_cast<std::size_t>(column.text)] : fixed[static_cast<std::size_t>(column.kind)];
    if (seen) return false;
    seen = true;
  }
  return true;
}

// The ball lists split the numbers between them, in order, and a game has
// exactly the lists of its layout.
constexpr bool balls_split_the_numbers(const Game& game, ColumnKind first, unsigned first_count, ColumnKind second) {
  const std::optional<Column> head = find_column(game, first);
  const std::optional<Column> tail = find_column(game, second);
  return head && tail && head->line_field == 2 && head->width == first_count && tail->line_field == 2 + first_count &&
         tail->line_field + tail->width == 2 + game.number_count;
}

constexpr bool has_its_ball_lists(const Game& game) {
  constexpr ColumnKind kLists[] = {ColumnKind::RedBalls, ColumnKind::BlueBall, ColumnKind::FrontBalls,
                                   ColumnKind::BackBalls};
  std::size_t lists = 0;
  for (ColumnKind kind : kLists) lists += find_column(game, kind).has_value();
  switch (game.balls) {
    case BallLayout::None:
      return lists == 0;
    case BallLayout::RedAndBlue:
      return lists == 2 && balls_split_the_numbers(game, ColumnKind::RedBalls, 6, ColumnKind::BlueBall);
    case BallLayout::FrontAndBack:
      return lists == 2 && balls_split_the_numbers(game, ColumnKind::FrontBalls, 5, ColumnKind::BackBalls);
  }
  return false;
}

// Text columns read fields after the numbers, each its own.
constexpr bool texts_follow_the_numbers(const Game& game) {
  std::array<bool, 256> read{};
  for (const Column& column : game.columns) {
    if (!is_text(column)) continue;
    if (column.width != 1 || column.line_field < 2 + game.number_count || column.line_field >= read.size()) {
      return false;
    }
    if (read[column.line_field]) return false;
    read[column.line_field] = true;
  }
  return true;
}

constexpr bool has_sane_field_counts(const Game& game) {
  return game.minimum_fields >= 2 + game.number_count && game.full_row_fields >= game.minimum_fields;
}

// The message is a format with one "{}" and no other brace.
constexpr bool has_one_placeholder(std::string_view message) {
  const std::size_t at = message.find("{}");
  return at != std::string_view::npos && message.find_first_of("{}", at + 2) == std::string_view::npos &&
         message.substr(0, at).find_first_of("{}") == std::string_view::npos;
}

constexpr bool each_game_is_sound() {
  const std::span<const Game> all = games();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Game& game = all[i];
    if (!starts_with_the_short_row(game) || !fills_each_field_once(game) || !has_its_ball_lists(game) ||
        !texts_follow_the_numbers(game) || !has_sane_field_counts(game) || !has_one_placeholder(game.insert_failure)) {
      return false;
    }
    for (std::size_t k = i + 1; k < all.size(); ++k) {
      if (all[k].code == game.code) return false;
    }
  }
  return true;
}
static_assert(each_game_is_sound());

// Every text field of the record is the column of at least one game, so the
// record holds nothing that no table can fill.
constexpr bool every_text_field_has_a_column() {
  std::array<bool, kTextFieldCount> found{};
  for (const Game& game : games()) {
    for (const Column& column : game.columns) {
      if (is_text(column)) found[static_cast<std::size_t>(column.text)] = true;
    }
  }
  for (bool each : found) {
    if (!each) return false;
  }
  return true;
}
static_assert(every_text_field_has_a_column());

std::string insert_sql(const Game& game, std::size_t column_count) {
  std::vector<std::string_view> names = column_names(game);
  names.resize(column_count);
  std::string marks;
  for (std::size_t i = 0; i < column_count; ++i) marks += "?, ";
  return fmt::format("INSERT OR REPLACE INTO {} ({}, updated_at) VALUES ({}CURRENT_TIMESTAMP)", game.code,
                     fmt::join(names, ", "), marks);
}

}  // namespace

std::vector<std::string_view> column_names(const Game& game) {
  std::vector<std::string_view> names;
  names.reserve(game.columns.size());
  for (const Column& column : game.columns) names.push_back(column.name());
  return names;
}

std::string page_select(const Game& game, SortOrder order) {
  return fmt::format("SELECT {} FROM {} ORDER BY period {} LIMIT ? OFFSET ?", fmt::join(column_names(game), ", "),
                     game.code, order == SortOrder::Descending ? "DESC" : "ASC");
}

const std::string& insert_statement(const Game& game, Row row) {
  static const auto statements = [] {
    std::array<std::pair<std::string, std::string>, catalogue::kGames.size()> all;
    for (const Game& each : games()) {
      all[game_index(each)] = {insert_sql(each, each.columns.size()), insert_sql(each, kShortRowColumns)};
    }
    return all;
  }();
  const auto& [full, short_row] = statements[game_index(game)];
  return row == Row::Full ? full : short_row;
}

}  // namespace tallyvane::database
