/*
 * Builds, once, the layout of each game's result line: which field fills which text column, which
 * ball lists it has, the field count that earns a full row, and two INSERT OR REPLACE statements.
 * make_layout lays the column names out as period, draw_date, numbers, the ball-list columns and
 * then the text columns, and it makes a short statement over the first three alone. prize_pairs
 * and kl8_prize_columns number their columns from consecutive fields, and join chains such runs in
 * table order. find_game_layout searches the finished list by code.
 */
#include "commands/data_update/game_layouts.h"

#include <fmt/format.h>

#include <array>

namespace tallyvane::data_update {

// Holds 39 prizes; kl8_prize_columns turns each one into a count and an amount column, 78 columns
// in all.
const std::vector<std::string_view> KL8_PRIZES = {
    "10_10", "10_9", "10_8", "10_7", "10_6", "10_5", "10_0", "9_9", "9_8", "9_7", "9_6", "9_5", "9_4",
    "9_0",   "8_8",  "8_7",  "8_6",  "8_5",  "8_4",  "8_0",  "7_7", "7_6", "7_5", "7_4", "7_0", "6_6",
    "6_5",   "6_4",  "6_3",  "5_5",  "5_4",  "5_3",  "4_4",  "4_3", "4_2", "3_3", "3_2", "2_2", "1_1",
};

namespace {

// Holds nine ordinals, as many as the largest prize_pairs call (dlt's nine) takes.
constexpr std::array<std::string_view, 9> kOrdinals = {"first", "second",  "third",  "fourth", "fifth",
                                                       "sixth", "seventh", "eighth", "ninth"};

// Count and amount columns `{prefix}{ordinal}_prize_count/amount` for the
// first `ordinals` ordinals, read from consecutive fields from `field` on.
std::vector<TextColumn> prize_pairs(std::string_view prefix, size_t ordinals, unsigned field) {
  std::vector<TextColumn> columns;
  for (size_t i = 0; i < ordinals; ++i) {
    // Each ordinal takes two fields, count then amount: prize_pairs("", 6, 16) gives
    // first_prize_count from 16 and first_prize_amount from 17, up to sixth_prize_amount from 27.
    columns.push_back({fmt::format("{}{}_prize_count", prefix, kOrdinals[i]), field++});
    columns.push_back({fmt::format("{}{}_prize_amount", prefix, kOrdinals[i]), field++});
  }
  return columns;
}

std::vector<TextColumn> kl8_prize_columns(unsigned field) {
  std::vector<TextColumn> columns;
  for (std::string_view prize : KL8_PRIZES) {
    columns.push_back({fmt::format("select_{}_count", prize), field++});
    columns.push_back({fmt::format("select_{}_amount", prize), field++});
  }
  return columns;
}

// Takes both runs by value and appends the tail to the head, so calls nest to chain three or more
// runs.
std::vector<TextColumn> join(std::vector<TextColumn> head, std::vector<TextColumn> tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Each column gets a "?, " mark, and its trailing comma lets CURRENT_TIMESTAMP for updated_at
// follow directly: three columns give "VALUES (?, ?, ?, CURRENT_TIMESTAMP)".
std::string insert_statement(std::string_view table, const std::vector<std::string>& columns) {
  return fmt::format("INSERT OR REPLACE INTO {} ({}, updated_at) VALUES ({}CURRENT_TIMESTAMP)", table,
                     fmt::join(columns, ", "), [&] {
                       std::string marks;
                       for (size_t i = 0; i < columns.size(); ++i) marks += "?, ";
                       return marks;
                     }());
}

GameLayout make_layout(std::string_view code, std::string_view failure_message, BallLists ball_lists,
                       unsigned full_row_fields, std::vector<TextColumn> columns) {
  std::vector<std::string> names = {"period", "draw_date", "numbers"};
  // Built before the ball lists and text columns are added, so the short statement names only
  // period, draw_date and numbers.
  std::string short_statement = insert_statement(code, names);
  if (ball_lists == BallLists::RedAndBlue) names.insert(names.end(), {"red_balls", "blue_ball"});
  if (ball_lists == BallLists::FrontAndBack) names.insert(names.end(), {"front_balls", "back_balls"});
  for (const TextColumn& column : columns) names.push_back(column.name);
  std::string full_statement = insert_statement(code, names);
  return GameLayout{code,
                    failure_message,
                    ball_lists,
                    full_row_fields,
                    std::move(columns),
                    std::move(full_statement),
                    std::move(short_statement)};
}

const std::vector<GameLayout>& game_layouts() {
  // A function-local static: the language initialises it once, on the first call, and the pointers
  // that find_game_layout returns into it last for the rest of the program.
  static const std::vector<GameLayout> layouts = [] {
    std::vector<GameLayout> all;
    all.push_back(make_layout("ssq", "Failed to insert SSQ record: {}", BallLists::RedAndBlue, 31,
                              join({{"total_sales", 14}, {"prize_pool", 15}}, prize_pairs("", 6, 16))));
    // dlt chains total_sales and rollover_prize_pool (16, 17), nine ordinal pairs over 18 to 35,
    // three add_ pairs over 36 to 41, and three additional columns at 42 to 44.
    all.push_back(make_layout("dlt", "Failed to insert DLT record: {}", BallLists::FrontAndBack, 45,
                              join(join({{"total_sales", 16}, {"rollover_prize_pool", 17}}, prize_pairs("", 9, 18)),
                                   join(prize_pairs("add_", 3, 36), {{"additional_game_sales", 42},
                                                                     {"additional_first_prize_count", 43},
                                                                     {"additional_first_prize_amount", 44}}))));
    // fc3d's full row starts at 12 fields, though its columns read up to field 17; a line that
    // ends early leaves the later columns at "0".
    all.push_back(make_layout("fc3d", "Failed to insert fc3d record: {}", BallLists::None, 12,
                              {{"total_sales", 10},
                               {"prize_pool", 11},
                               {"zhixuan_count", 12},
                               {"zhixuan_amount", 13},
                               {"zusan_count", 14},
                               {"zusan_amount", 15},
                               {"zuliu_count", 16},
                               {"zuliu_amount", 17}}));
    all.push_back(make_layout("p3", "Failed to insert p3 record: {}", BallLists::None, 6,
                              {{"total_sales", 5},
                               {"zhixuan_count", 6},
                               {"zhixuan_amount", 7},
                               {"zusan_count", 8},
                               {"zusan_amount", 9},
                               {"zuliu_count", 10},
                               {"zuliu_amount", 11}}));
    all.push_back(make_layout("p5", "Failed to insert P5 record: {}", BallLists::None, 10,
                              {{"total_sales", 7}, {"win_count", 8}, {"single_prize", 9}}));
    all.push_back(make_layout("qxc", "Failed to insert QXC record: {}", BallLists::None, 11,
                              join({{"total_sales", 9},
                                    {"rollover_prize_pool", 10},
                                    {"special_prize_count", 11},
                                    {"special_prize_amount", 12}},
                                   prize_pairs("", 5, 13))));
    // kl8 has total_sales at 42, base_amount at 43, then the 78 prize columns over fields 44 to
    // 121.
    all.push_back(make_layout("kl8", "Failed to insert KL8 record: {}", BallLists::None, 44,
                              join({{"total_sales", 42}, {"base_amount", 43}}, kl8_prize_columns(44))));
    return all;
  }();
  return layouts;
}

}  // namespace

// Scans the seven layouts in turn; a code that matches none returns null.
const GameLayout* find_game_layout(std::string_view code) {
  for (const GameLayout& layout : game_layouts()) {
    if (layout.code == code) return &layout;
  }
  return nullptr;
}

}  // namespace tallyvane::data_update
