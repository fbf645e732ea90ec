#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/database/text_fields.h"

// The seven games, each once: what the queries read, what the
// synchronisation downloads and writes, and which codes a page may ask for
// all come from this table. Adding a game is one entry here, its table in
// db/schema.sql with its row in lottery_types, and its entry in the page's
// web/src/games/games.js; a record field that no table has yet is one more
// name in record_fields.h.
namespace tallyvane::database {

// Which of a draw's numbers are also kept as lists of their own.
enum class BallLayout : std::uint8_t { None, RedAndBlue, FrontAndBack };

// The record field that a column fills.
enum class ColumnKind : std::uint8_t { Period, DrawDate, Numbers, RedBalls, BlueBall, FrontBalls, BackBalls, Text };

// One column of a game's table. It is filled from `width` fields of a result
// line starting at `line_field`: the period and the date from their own
// field, the numbers and the ball lists from the number fields, a text
// column from its one field ("0" when the line ends before it).
struct Column {
  ColumnKind kind;
  TextField text;  // the record field of a Text column
  unsigned line_field;
  unsigned width;

  // The column's name, which is also the record field's JSON key.
  constexpr std::string_view name() const {
    constexpr std::string_view kFixedNames[] = {"period",    "draw_date",   "numbers",   "red_balls",
                                                "blue_ball", "front_balls", "back_balls"};
    return kind == ColumnKind::Text ? text_field_key(text) : kFixedNames[static_cast<std::size_t>(kind)];
  }
};

struct Game {
  std::string_view code;       // its table, its lottery_types id and its sync_status key
  std::string_view name;       // display name, for the synchronisation's log
  std::string_view file_name;  // its result file on the draw-result server
  unsigned number_count;       // drawn numbers per draw
  BallLayout balls;
  unsigned minimum_fields;          // a shorter result line is skipped
  unsigned full_row_fields;         // a line with fewer (but at least the minimum) gets the short row
  std::span<const Column> columns;  // the table's columns in table order, without updated_at
  std::string_view insert_failure;  // one "{}" for the database's text
};

// The short row names the first three columns: period, draw date, numbers.
inline constexpr std::size_t kShortRowColumns = 3;

namespace catalogue {

// A run of columns after the numbers: one ball list, or text columns for
// consecutive record fields read from consecutive line fields.
struct Run {
  ColumnKind kind;
  TextField first;
  TextField last;
  unsigned line_field;
  unsigned width;
};

// A ball list of `count` numbers from number `first` (counted from 0) on.
constexpr Run balls(ColumnKind kind, unsigned first, unsigned count) { return {kind, {}, {}, 2 + first, count}; }
// The record fields `first` to `last` in declaration order, from line field
// `line_field` on: a run of prize pairs is one range of the record's fields.
constexpr Run texts(TextField first, TextField last, unsigned line_field) {
  return {ColumnKind::Text, first, last, line_field, 1};
}
constexpr Run text(TextField field, unsigned line_field) { return texts(field, field, line_field); }

template <std::size_t N>
constexpr std::size_t column_count(const std::array<Run, N>& runs) {
  std::size_t count = kShortRowColumns;
  for (const Run& run : runs) {
    count +=
        run.kind == ColumnKind::Text ? static_cast<std::size_t>(run.last) - static_cast<std::size_t>(run.first) + 1 : 1;
  }
  return count;
}

// The short row's columns, then `runs`.
template <std::size_t Count, std::size_t N>
constexpr std::array<Column, Count> expand(unsigned number_count, const std::array<Run, N>& runs) {
  std::array<Column, Count> columns{};
  columns[0] = {ColumnKind::Period, {}, 0, 1};
  columns[1] = {ColumnKind::DrawDate, {}, 1, 1};
  columns[2] = {ColumnKind::Numbers, {}, 2, number_count};
  std::size_t at = kShortRowColumns;
  for (const Run& run : runs) {
    if (run.kind != ColumnKind::Text) {
      columns[at++] = {run.kind, {}, run.line_field, run.width};
      continue;
    }
    for (auto field = static_cast<std::size_t>(run.first); field <= static_cast<std::size_t>(run.last); ++field) {
      const unsigned offset = static_cast<unsigned>(field - static_cast<std::size_t>(run.first));
      columns[at++] = {ColumnKind::Text, static_cast<TextField>(field), run.line_field + offset, 1};
    }
  }
  return columns;
}

// Period, draw date, the `number_count` numbers, then the columns of `runs`.
template <unsigned number_count, const auto& runs>
inline constexpr auto kColumns = expand<column_count(runs)>(number_count, runs);

using enum ColumnKind;
using enum TextField;

// The columns after the numbers, with the line fields that fill them.
inline constexpr std::array kSsq{
    balls(RedBalls, 0, 6),
    balls(BlueBall, 6, 1),
    text(total_sales, 14),
    text(prize_pool, 15),
    texts(first_prize_count, sixth_prize_amount, 16),
};
// The prize pairs first to ninth and add_first to add_third, then the
// additional game's three, are one run of the record's fields.
inline constexpr std::array kDlt{
    balls(FrontBalls, 0, 5),
    balls(BackBalls, 5, 2),
    text(total_sales, 16),
    text(rollover_prize_pool, 17),
    texts(first_prize_count, additional_first_prize_amount, 18),
};
// Fields 5 to 9 are not read; zuliu_amount is read from field 17, the one
// after zuliu_count.
inline constexpr std::array kFc3d{text(total_sales, 10), text(prize_pool, 11), texts(zhixuan_count, zuliu_amount, 12)};
inline constexpr std::array kP3{text(total_sales, 5), texts(zhixuan_count, zuliu_amount, 6)};
inline constexpr std::array kP5{text(total_sales, 7), texts(win_count, single_prize, 8)};
inline constexpr std::array kQxc{
    text(total_sales, 9),
    text(rollover_prize_pool, 10),
    texts(special_prize_count, special_prize_amount, 11),
    texts(first_prize_count, fifth_prize_amount, 13),
};
// Fields 22 to 41 are not read.
inline constexpr std::array kKl8{text(total_sales, 42), text(base_amount, 43),
                                 texts(select_10_10_count, select_1_1_amount, 44)};

// In the synchronisation's order.
inline constexpr std::array<Game, 7> kGames{{
    {"ssq", "双色球", "ssq_asc.txt", 7, BallLayout::RedAndBlue, 31, 31, kColumns<7, kSsq>,
     "Failed to insert SSQ record: {}"},
    {"dlt", "大乐透", "dlt_asc.txt", 7, BallLayout::FrontAndBack, 45, 45, kColumns<7, kDlt>,
     "Failed to insert DLT record: {}"},
    {"fc3d", "福彩3D", "3d_asc.txt", 3, BallLayout::None, 5, 12, kColumns<3, kFc3d>,
     "Failed to insert fc3d record: {}"},
    {"p3", "排列三", "pl3_asc.txt", 3, BallLayout::None, 5, 6, kColumns<3, kP3>, "Failed to insert p3 record: {}"},
    {"p5", "排列五", "pl5_asc.txt", 5, BallLayout::None, 7, 10, kColumns<5, kP5>, "Failed to insert P5 record: {}"},
    {"qxc", "七星彩", "7xc_asc.txt", 7, BallLayout::None, 9, 11, kColumns<7, kQxc>, "Failed to insert QXC record: {}"},
    {"kl8", "快乐8", "kl82_asc.txt", 20, BallLayout::None, 22, 44, kColumns<20, kKl8>,
     "Failed to insert KL8 record: {}"},
}};

}  // namespace catalogue

// The seven games: ssq, dlt, fc3d, p3, p5, qxc, kl8.
constexpr std::span<const Game> games() { return catalogue::kGames; }

// The game whose code equals `code` byte for byte, or nullptr.
constexpr const Game* find_game(std::string_view code) {
  for (const Game& game : games()) {
    if (game.code == code) return &game;
  }
  return nullptr;
}

// The game of a code known when the program is built. (No pointer is
// compared here: g++ does not take that as a constant when built with
// UndefinedBehaviorSanitizer.)
consteval const Game& known_game(std::string_view code) {
  for (std::size_t i = 0; i < catalogue::kGames.size(); ++i) {
    if (catalogue::kGames[i].code == code) return catalogue::kGames[i];
  }
  throw "no game has this code";
}

// The position of `game`, which must be an entry of games().
inline std::size_t game_index(const Game& game) { return static_cast<std::size_t>(&game - games().data()); }

// The names of the game's columns, in table order.
std::vector<std::string_view> column_names(const Game& game);

enum class SortOrder { Ascending, Descending };

// The page SELECT of `game`: every column, ordered by period, with LIMIT and
// OFFSET as parameters 1 and 2.
std::string page_select(const Game& game, SortOrder order);

enum class Row { Full, Short };

// INSERT OR REPLACE of a full row (every column) or of the short row, with
// updated_at set to CURRENT_TIMESTAMP and one "?" for each other column.
const std::string& insert_statement(const Game& game, Row row);

}  // namespace tallyvane::database
