#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane::database {

// One game: its code (also its table's name and its lottery_types id), its
// display name and its table's columns in table order, without updated_at.
struct Game {
  std::string_view code;
  std::string_view display_name;
  std::vector<std::string_view> columns;
};

// The seven games: ssq, dlt, fc3d, p3, p5, qxc, kl8.
std::span<const Game> games();
// The game whose code equals `code` byte for byte, or nullptr.
const Game* find_game(std::string_view code);

enum class SortOrder { Ascending, Descending };

// The page SELECT of `game`: every column, ordered by period, with LIMIT and
// OFFSET as parameters 1 and 2.
std::string page_select(const Game& game, SortOrder order);

}  // namespace tallyvane::database
