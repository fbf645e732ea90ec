#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/database/games.h"

// The games the synchronisation downloads, in processing order, and the shape
// of one downloaded line.
namespace tallyvane::data_update {

// A game as the synchronisation sees it: code, display name, result file and
// number count, with its line layout beside them.
using LotterySource = database::Game;

// The games in the catalogue's order, which is the processing order.
inline constexpr std::span<const LotterySource> LOTTERY_SOURCES = database::games();

// The draw-result server: scheme and host, no path, no trailing slash.
extern const std::string_view DRAW_RESULT_BASE_URL;

// The fields of one result line in order, at least 3, none empty: period,
// draw date, then the numbers and the game's further figures.
using ResultLine = std::vector<std::string>;

}  // namespace tallyvane::data_update
