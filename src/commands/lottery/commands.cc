/*
 * Implements the three query commands. Each validates its arguments, resolves data.db through
 * get_db_path (cached in DbState), runs a query and serializes the result as JSON text, turning
 * any failure into the error side of Reply. Logging brackets the query: the loading line is
 * printed only once the checks and the path lookup succeed, and the loaded line only when the
 * query succeeds.
 */
#include "commands/lottery/commands.h"

#include <fmt/format.h>

#include <cstdio>

#include "commands/lottery/db_path.h"
#include "commands/lottery/validation.h"
#include "platform/log/log.h"
#include "state/database/json_text.h"
#include "state/database/queries.h"
#include "state/database/records.h"

namespace tallyvane::lottery {

namespace {

// fmt format strings for logging::print.
constexpr auto kLoadingTypes = "Loading lottery types from database...\n";
constexpr auto kLoadedTypes = "Loaded {} lottery types\n";
constexpr auto kLoadingRecords = "Loading {} records from database (page {}, sort_desc: {})\n";
constexpr auto kLoadedRecords = "Loaded {} records, total: {}\n";

}  // namespace

asio::awaitable<app::Reply> get_lottery_types_command(database::DbState& db_state) {
  auto path = co_await get_db_path(db_state);
  // The error is moved out of the expected, not copied.
  if (!path) co_return std::unexpected(std::move(path).error());
  logging::print(kLoadingTypes);
  auto types = database::query_lottery_types(*path);
  if (!types) co_return std::unexpected(std::move(types).error());
  logging::print(kLoadedTypes, types->size());
  co_return database::serialize_lottery_types(*types);
}

asio::awaitable<app::Reply> get_lottery_records_command(std::string lottery_type, std::uint64_t page,
                                                        std::uint64_t page_size, bool sort_desc,
                                                        database::DbState& db_state) {
  auto game = validate_lottery_type(lottery_type);
  if (!game) co_return std::unexpected(std::move(game).error());
  // Pagination is checked before the path lookup, so bad arguments fail without a search and
  // without any log line.
  if (auto valid = validate_pagination(page, page_size); !valid) co_return std::unexpected(std::move(valid).error());
  auto path = co_await get_db_path(db_state);
  if (!path) co_return std::unexpected(std::move(path).error());
  logging::print(kLoadingRecords, lottery_type, page, sort_desc);
  auto result = database::query_lottery_records(*path, **game, page, page_size, sort_desc);
  if (!result) co_return std::unexpected(std::move(result).error());
  // Logs the rows on this page against the total row count: with page size 1 over 2 rows it prints
  // "Loaded 1 records, total: 2".
  logging::print(kLoadedRecords, result->data.size(), result->total);
  co_return database::serialize_paginated_result(std::move(*result));
}

asio::awaitable<app::Reply> get_default_data_dir_command() {
  auto folder = get_default_data_dir();
  if (!folder) co_return std::unexpected(std::move(folder).error());
  std::string json;
  // append_json_string quotes and escapes the folder, so the reply is a JSON string literal; a
  // quote in the path becomes \".
  database::append_json_string(json, *folder);
  co_return json;
}

}  // namespace tallyvane::lottery
