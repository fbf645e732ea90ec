#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "state/database/games.h"
#include "state/database/records.h"
#include "state/database/sqlite.h"

namespace tallyvane::database {

// The game list in display_order order, each entry with its table's row count.
std::expected<std::vector<LotteryType>, std::string> query_lottery_types(const std::filesystem::path& path);

// One page of one game's draws ordered by period. The caller has checked that
// `page_size` is from 1 to 1000. Page 0 reads the rows of page 1 and is
// reported as 0.
std::expected<PaginatedResult, std::string> query_lottery_records(const std::filesystem::path& path, const Game& game,
                                                                  std::uint64_t page, std::uint64_t page_size,
                                                                  bool sort_desc);

// "Failed to query records: {}" and "Failed to collect results: {}".
std::string map_query_error(DbError error);
std::string map_collect_error(DbError error);

}  // namespace tallyvane::database
