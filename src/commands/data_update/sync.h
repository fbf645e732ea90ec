#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/data_update/sources.h"
#include "state/database/location.h"

// One synchronisation run: every game's result file downloaded whole, stored
// again, and recorded in sync_status. A failing game is logged and skipped,
// and the run goes on to its end. A run that stored nothing because games
// failed is reported as failed, so the page cannot take it for "up to date".
namespace tallyvane::data_update {

// The longest result file that is read. A real draw history is a few MB per
// game; a longer body fails the game when it is read.
inline constexpr std::uint64_t RESULT_FILE_MAX_BYTES = std::uint64_t(32) << 20;

// Game code to the count recorded for it in this run (0 for a failed game).
using SyncResults = std::unordered_map<std::string, std::uint64_t>;

namespace detail {

// What tests may change about a run; the program always runs with the
// defaults.
struct SyncSettings {
  std::string base_url{DRAW_RESULT_BASE_URL};
  std::chrono::milliseconds pause{std::chrono::seconds(5)};
  std::chrono::milliseconds request_timeout{std::chrono::seconds(30)};
  // Where the running executable is, for the data.db search.
  database::ExecutableLookup executable = database::current_executable_path;
  // Receives each log line without its line break.
  std::function<void(const std::string&)> log = write_log_line;

  static void write_log_line(const std::string& line);
};

// True when the games that succeeded counted at least one record in all,
// false when nothing was counted and no game failed. When nothing was counted
// and a game failed: the first failed game's "Failed to sync {}: {}" text.
asio::awaitable<std::expected<bool, std::string>> sync_all_lottery_data(const SyncSettings& settings);
asio::awaitable<std::expected<std::uint64_t, std::string>> sync_lottery_source(const LotterySource& source,
                                                                               const SyncSettings& settings);
asio::awaitable<std::expected<std::vector<ResultLine>, std::string>> fetch_result_lines(std::string_view code,
                                                                                        std::string_view file_name,
                                                                                        const SyncSettings& settings);

// The run's "Results" text: {"code": count, ...} in the map's order.
std::string debug_text(const SyncResults& results);

}  // namespace detail

}  // namespace tallyvane::data_update
