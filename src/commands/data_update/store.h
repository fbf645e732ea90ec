#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/data_update/sources.h"
#include "state/database/games.h"
#include "state/database/sqlite.h"

// Turning one game's result lines into rows of its table in data.db. Each
// operation takes over the lines, writes them through the lent connection and
// returns how many rows it wrote, or the game's insert message (the game's
// `insert_failure`, "Failed to insert SSQ record: {}") with one cause. Lines
// too short for the game, or with a number that does not read, are skipped
// without a trace. For speed the rows go into one transaction; after a
// failure, what stays stored and the cause are these:
// - A statement fails and SQLite undoes that statement only: the rows before
//   it are committed, and its row is tried once more on its own (it may fit
//   once the transaction's journal has gone). When that row is stored, the
//   lines after it are written in smaller commits up to the first row that
//   cannot be stored on its own. The cause is the failed statement's.
// - A statement fails and the transaction is lost with it (SQLite rolled it
//   back by itself, as on a full disk), or the commit of the rows before a
//   failed statement fails: all the lines are written again in smaller
//   commits up to the first row that cannot be stored on its own. The cause
//   is the failed statement's.
// - The closing COMMIT fails: all the lines are written again likewise. The
//   cause is the COMMIT's failure.
// - Memory runs out while a row is built or bound: the rows before it are
//   committed (when that commit fails, they alone are written again in
//   smaller commits); that row is not tried again and the lines after it are
//   not looked at. The cause is the exception's text.
// - Memory runs out while lines are written again after any of these
//   failures: the rows committed until then stay. The cause is the
//   exception's text, in place of the first failure's.
// When the connection stays inside a transaction after a rollback, nothing is
// written again.
namespace tallyvane::data_update {

// YYYYMMDD becomes YYYY-MM-DD; three "/"-pieces are joined by hyphens; any
// other text is returned trimmed of white space.
std::string normalize_draw_date(std::string_view text);

// Any game's lines, laid out as its catalogue entry says.
std::expected<std::uint64_t, std::string> insert_records(const database::Connection& connection,
                                                         const database::Game& game, std::vector<ResultLine> lines);

std::expected<std::uint64_t, std::string> insert_ssq_records(const database::Connection& connection,
                                                             std::vector<ResultLine> lines);
std::expected<std::uint64_t, std::string> insert_dlt_records(const database::Connection& connection,
                                                             std::vector<ResultLine> lines);

// For fc3d, p3, p5, qxc and kl8, with the game's count of drawn numbers.
std::expected<std::uint64_t, std::string> insert_other_records(const database::Connection& connection,
                                                               std::string_view code, std::vector<ResultLine> lines,
                                                               unsigned number_count);

}  // namespace tallyvane::data_update
