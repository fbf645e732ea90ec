/*
 * Runs the two read queries behind the page: the game list and one page of one game's draws. Each
 * call opens its own connection, prepares a statement, checks its parameter count and steps rows
 * until Done, turning each row into an entry through the row readers. The first failing step or
 * row ends the call with a message prefixed by the stage that failed. Open failures are passed
 * through unchanged.
 */
#include "state/database/queries.h"

#include <fmt/format.h>

#include <algorithm>

#include "state/database/games.h"
#include "state/database/row_readers.h"

namespace tallyvane::database {

namespace {

constexpr auto kListSql = "SELECT id, name FROM lottery_types ORDER BY display_order";
constexpr auto kPrepareFailed = "Failed to prepare statement: {}";
constexpr auto kListFailed = "Failed to query lottery types: {}";
constexpr auto kQueryFailed = "Failed to query records: {}";
constexpr auto kCollectFailed = "Failed to collect results: {}";

std::string prepare_failed(const DbError& error) { return fmt::format(kPrepareFailed, error.text); }

// Pages count from 1, so page 3 at size 20 skips 40 rows; page 0 is treated like page 1 and skips
// none.
std::uint64_t page_offset(std::uint64_t page, std::uint64_t page_size) {
  return page == 0 ? 0 : (page - 1) * page_size;
}

std::expected<void, DbError> bind_limit_offset(const Connection& connection, const Statement& statement,
                                               std::uint64_t limit, std::uint64_t offset) {
  // The page statement must have exactly the two placeholders LIMIT ? and OFFSET ?; any other
  // count is reported instead of leaving a placeholder unbound or binding into a missing slot.
  if (statement.parameter_count() != 2) {
    return std::unexpected(
        DbError{fmt::format("the statement takes {} parameters, not 2", statement.parameter_count())});
  }
  // SQLite parameter indexes start at 1, so limit fills the first ? and offset the second.
  if (sqlite3_bind_int64(statement.get(), 1, static_cast<sqlite3_int64>(limit)) != SQLITE_OK ||
      sqlite3_bind_int64(statement.get(), 2, static_cast<sqlite3_int64>(offset)) != SQLITE_OK) {
    return std::unexpected(connection.last_error());
  }
  return {};
}

}  // namespace

// These wrap a DbError's text in the query-stage and collect-stage wording shown in the header.
std::string map_query_error(DbError error) { return fmt::format(kQueryFailed, error.text); }
std::string map_collect_error(DbError error) { return fmt::format(kCollectFailed, error.text); }

std::expected<std::vector<LotteryType>, std::string> query_lottery_types(const std::filesystem::path& path) {
  auto connection = open_database(path);
  if (!connection) return std::unexpected(std::move(connection).error());
  auto statement = Statement::prepare(*connection, kListSql);
  if (!statement) return std::unexpected(prepare_failed(statement.error()));
  // The list query takes no parameters, and unbound SQLite parameters read as NULL, so a statement
  // that expected some is refused instead of run.
  if (statement->parameter_count() != 0) {
    return std::unexpected(fmt::format(kListFailed, "the statement expects parameters"));
  }
  std::vector<LotteryType> entries;
  while (true) {
    auto stepped = step(*connection, *statement);
    // A failed step or a bad row fails the whole list; no partial list is returned.
    if (!stepped) return std::unexpected(map_collect_error(std::move(stepped).error()));
    if (*stepped == Step::Done) break;
    auto entry = read_lottery_type_row(*connection, statement->get());
    if (!entry) return std::unexpected(map_collect_error(std::move(entry).error()));
    entries.push_back(std::move(*entry));
  }
  return entries;
}

std::expected<PaginatedResult, std::string> query_lottery_records(const std::filesystem::path& path, const Game& game,
                                                                  std::uint64_t page, std::uint64_t page_size,
                                                                  bool sort_desc) {
  auto connection = open_database(path);
  if (!connection) return std::unexpected(std::move(connection).error());
  const SortOrder order = sort_desc ? SortOrder::Descending : SortOrder::Ascending;
  const std::uint64_t offset = page_offset(page, page_size);
  // A count that fails reads as 0; the page is read all the same.
  const std::uint64_t total = count_rows(*connection, game.code).value_or(0);

  auto statement = Statement::prepare(*connection, page_select(game, order));
  if (!statement) return std::unexpected(prepare_failed(statement.error()));
  if (auto bound = bind_limit_offset(*connection, *statement, page_size, offset); !bound) {
    return std::unexpected(map_query_error(std::move(bound).error()));
  }

  PaginatedResult result{.page = page, .page_size = page_size, .total = total};
  // Reserves only as many rows as the page can hold: with 45 rows, page 3 at size 20 has offset 40
  // and reserves min(20, 5) = 5; an offset past the total reserves 0.
  result.data.reserve(static_cast<std::size_t>(std::min(page_size, total > offset ? total - offset : 0)));
  while (true) {
    auto stepped = step(*connection, *statement);
    if (!stepped) return std::unexpected(map_collect_error(std::move(stepped).error()));
    if (*stepped == Step::Done) break;
    auto record = read_record(game, statement->get());
    if (!record) return std::unexpected(map_collect_error(std::move(record).error()));
    result.data.push_back(std::move(*record));
  }
  // Ceiling division: 45 rows at size 20 give (45 + 19) / 20 = 3 pages, and 0 rows give 0; it
  // relies on the caller's guarantee that page_size is nonzero.
  result.total_pages = (total + page_size - 1) / page_size;
  return result;
}

}  // namespace tallyvane::database
