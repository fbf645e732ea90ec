#pragma once

// The p3 report: whether the latest p3 draws and their sync_status row
// reached ../data.db. Read-only: a missing file is not created, and the
// report then ends at its opening step with the reason.

#include <cstdint>
#include <cstdio>
#include <expected>
#include <string>
#include <string_view>

#include "database.h"

namespace veskit {

struct SyncStatus {
  std::string last_sync;
  std::int64_t records_count = 0;
};

// `statement` must be "SELECT COUNT(*) FROM p3 WHERE period = ?".
DbResult<std::int64_t> count_p3_period(Statement& statement, std::string_view period);

// `statement` must select last_sync and records_count of the p3 row; rows
// after the first are ignored.
DbResult<SyncStatus> query_p3_sync_status(Statement& statement);

// Writes the whole report to `out` as it goes. On failure what was written
// stays written, and the result is the failure's one-line description.
std::expected<void, std::string> run_report(std::FILE* out);

}  // namespace veskit
