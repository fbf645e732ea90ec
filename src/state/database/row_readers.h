#pragma once

#include <sqlite3.h>

#include <expected>
#include <optional>
#include <string>

#include "state/database/games.h"
#include "state/database/records.h"
#include "state/database/sqlite.h"

namespace tallyvane::database {

// Turns the current row of `game`'s page SELECT into a record. A value of the
// wrong kind where the record needs one is a row error.
std::expected<LotteryRecord, DbError> read_record(const Game& game, sqlite3_stmt* row);

// The same for one game each.
std::expected<LotteryRecord, DbError> read_ssq_row(sqlite3_stmt* row);
std::expected<LotteryRecord, DbError> read_dlt_row(sqlite3_stmt* row);
std::expected<LotteryRecord, DbError> read_fc3d_row(sqlite3_stmt* row);
std::expected<LotteryRecord, DbError> read_p3_row(sqlite3_stmt* row);
std::expected<LotteryRecord, DbError> read_p5_row(sqlite3_stmt* row);
std::expected<LotteryRecord, DbError> read_qxc_row(sqlite3_stmt* row);
std::expected<LotteryRecord, DbError> read_kl8_row(sqlite3_stmt* row);

// Reads one row of the game list and counts the entry's table on
// `connection`; a count that fails gives total_count 0.
std::expected<LotteryType, DbError> read_lottery_type_row(const Connection& connection, sqlite3_stmt* row);

// The row count of `table` (quoted as an identifier), or the failure.
std::expected<std::uint64_t, DbError> count_rows(const Connection& connection, std::string_view table);

}  // namespace tallyvane::database
