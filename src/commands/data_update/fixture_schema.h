#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "commands/data_update/game_layouts.h"
#include "commands/data_update/sources.h"

// The tables of data.db as the synchronisation needs them, for tests and
// benchmarks that build their own file.
namespace tallyvane::data_update::testing {

// The columns of each game's table after period, draw_date and numbers.
inline std::vector<std::string> table_columns(std::string_view code) {
  const GameLayout* layout = find_game_layout(code);
  std::vector<std::string> columns = {"period", "draw_date", "numbers"};
  if (layout->ball_lists == BallLists::RedAndBlue) columns.insert(columns.end(), {"red_balls", "blue_ball"});
  if (layout->ball_lists == BallLists::FrontAndBack) columns.insert(columns.end(), {"front_balls", "back_balls"});
  for (const TextColumn& column : layout->columns) columns.push_back(column.name);
  return columns;
}

inline std::string fixture_schema_sql() {
  std::string sql;
  for (const LotterySource& source : LOTTERY_SOURCES) {
    std::string columns;
    for (const std::string& column : table_columns(source.code)) {
      columns += column == "period"      ? "period TEXT NOT NULL UNIQUE, "
                 : column == "blue_ball" ? "blue_ball INTEGER, "
                                         : column + " TEXT, ";
    }
    sql += fmt::format("CREATE TABLE {} ({}updated_at TEXT);\n", source.code, columns);
  }
  sql +=
      "CREATE TABLE sync_status (lottery_type TEXT NOT NULL UNIQUE, last_sync TEXT, records_count INTEGER, "
      "status TEXT);\n";
  return sql;
}

}  // namespace tallyvane::data_update::testing
