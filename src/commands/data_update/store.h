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
// returns how many rows it wrote, or the game's message. What stays stored is
// what a commit per row keeps: the rows before the first row that fails; the
// lines after it are not looked at. For speed the rows go into one
// transaction. When that transaction is lost (SQLite rolled it back by itself
// after a failed statement, as on a full disk, or its COMMIT failed), the
// lines are written again in smaller commits, so that every row up to the
// first one that cannot be stored on its own stays; the game still fails with
// the message of the failure that lost the transaction. When SQLite undid
// only the failed statement, the rows before it are committed, its row is
// tried once more on its own (it may fit once the transaction's journal has
// gone), and when it is stored the lines after it are written in smaller
// commits likewise; the game fails with the message of the first failure.
// Memory running out while a row is built or bound ends the game as a failed
// statement does: the rows before it are committed, and the game fails with
// the game's message and the exception's text; so does memory running out
// while lines are written again after a failure.
// Lines too short for the game, or with a number that does not read, are
// skipped without a trace.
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
