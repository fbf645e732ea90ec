#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which field of a result line goes to which column of each game's table.
namespace tallyvane::data_update {

// A text column filled from one field of the line, "0" when the line ends
// before it.
struct TextColumn {
  std::string name;
  unsigned field;
};

enum class BallLists { None, RedAndBlue, FrontAndBack };

struct GameLayout {
  std::string_view code;
  std::string_view failure_message;  // one "{}" for the database's text
  BallLists ball_lists;
  // Lines with fewer fields (but all numbers) get the short row of period,
  // draw date and numbers.
  unsigned full_row_fields;
  std::vector<TextColumn> columns;  // after numbers and ball lists, in table order
  std::string full_statement;
  std::string short_statement;
};

// The layout of `code`, or null for a code that is no game.
const GameLayout* find_game_layout(std::string_view code);

// The kl8 prize list, in table order (N numbers picked, K matched).
extern const std::vector<std::string_view> KL8_PRIZES;

}  // namespace tallyvane::data_update
