/*
 * Prints a console report on the p3 draws in ../data.db: the total row count, whether each of four
 * fixed periods has a row, and how the p3 sync_status row compares with the real count. run_report
 * runs the steps in a fixed order. It opens the connection, counts through count_all_p3 and
 * count_p3_period, reads the sync row through query_p3_sync_status, then writes the analysis.
 * Lines are written as each step finishes, so a failure keeps the earlier lines and returns the
 * DbError's debug text. Only a failed open is worded differently, as a quoted sentence.
 */
#include "report.h"

#include <fmt/format.h>

#include <array>

namespace veskit {
namespace {

// The path is relative to the working directory, so the program reads the data.db in the folder
// above the one it runs in.
constexpr const char* kDatabasePath = "../data.db";

constexpr std::string_view kCountAllSql = "SELECT COUNT(*) FROM p3";
constexpr std::string_view kCountPeriodSql = "SELECT COUNT(*) FROM p3 WHERE period = ?";
constexpr std::string_view kSyncStatusSql =
    "SELECT last_sync, records_count FROM sync_status WHERE lottery_type = 'p3'";

// The latest four p3 draws, in the order the report lists them.
constexpr std::array<std::string_view, 4> kLatestPeriods = {"2026045", "2026046", "2026047", "2026048"};

// The number of '=' characters in the rule printed before the analysis.
constexpr std::size_t kRuleWidth = 60;

// Only the open error's message fills this sentence, not its debug text.
constexpr std::string_view kOpenFailed = "Failed to open database: {}";

constexpr std::string_view kHeading = "Testing P3 data update fix...\n";
constexpr std::string_view kCheckingBefore = "\nChecking database before update...\n";
constexpr std::string_view kTotalLine = "P3 records in database: {}\n";
constexpr std::string_view kPeriodFound = "✓ Period {}: FOUND\n";
constexpr std::string_view kPeriodMissing = "✗ Period {}: NOT FOUND\n";
constexpr std::string_view kSyncHeading = "\nP3 sync status:\n";
constexpr std::string_view kLastSyncLine = "  Last sync: {}\n";
constexpr std::string_view kRecordCountLine = "  Record count: {}\n";
constexpr std::string_view kActualCountLine = "  Actual count: {}\n";
constexpr std::string_view kCountMatches = "✓ Record count matches\n";
constexpr std::string_view kCountMismatch = "✗ Record count mismatch! Expected {}, got {}\n";
constexpr std::string_view kAnalysisHeading = "Analysis:\n";
constexpr std::string_view kAnalysisTotal = "1. P3 has {} records, expected 7523\n";
constexpr std::string_view kAnalysisMissing = "2. Missing {} out of 4 latest records\n";
constexpr std::string_view kAnalysisLastSync = "3. Last sync was at: {}\n";
constexpr std::string_view kAllPresent = "\n✓ All P3 records are present!\n";
constexpr std::string_view kExplanation =
    "\nThe cause: P3 data parsing in the desktop application requires at least 12 fields,\n"
    "but the code was checking for >= 17 fields.\n"
    "\nThe fix has been applied:\n"
    "  Changed: if record.len() >= 17 {\n"
    "  To:      if record.len() >= 12 {\n"
    "\nTo test the fix, you need to:\n"
    "1. Start the desktop application (kestrune)\n"
    "2. Manually trigger data update from the UI\n"
    "3. Or wait for automatic update check\n";

// The text is written raw with no format parsing, so the braces in the closing explanation print
// as they are.
void write(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

// Turns a DbError into run_report's string error, e.g. "SqliteFailure { code: 1 (SQL logic error),
// extended_code: 1, message: \"no such table: p3\" }".
std::unexpected<std::string> failure(const DbError& error) { return std::unexpected(error.debug()); }

// The zero-parameter check guards that kCountAllSql takes no argument. COUNT(*) always yields one
// row, so the count is column 0 of the first row.
DbResult<std::int64_t> count_all_p3(const Connection& connection) {
  auto statement = Statement::prepare(connection, kCountAllSql);
  if (!statement) return std::unexpected(statement.error());
  if (auto checked = statement->expect_parameters(0); !checked) return std::unexpected(checked.error());
  if (auto row = statement->first_row(); !row) return std::unexpected(row.error());
  return statement->column_int64(0);
}

}  // namespace

// The statement is bound and stepped but never reset, so each one answers a single period, and the
// caller prepares a new one per call.
DbResult<std::int64_t> count_p3_period(Statement& statement, std::string_view period) {
  if (auto checked = statement.expect_parameters(1); !checked) return std::unexpected(checked.error());
  if (auto bound = statement.bind_text(1, period); !bound) return std::unexpected(bound.error());
  if (auto row = statement.first_row(); !row) return std::unexpected(row.error());
  return statement.column_int64(0);
}

// Only the first row is read. column_text fails on a NULL last_sync, and column_int64 fails on a
// records_count stored as text, e.g. "many".
DbResult<SyncStatus> query_p3_sync_status(Statement& statement) {
  if (auto checked = statement.expect_parameters(0); !checked) return std::unexpected(checked.error());
  if (auto row = statement.first_row(); !row) return std::unexpected(row.error());
  auto last_sync = statement.column_text(0);
  if (!last_sync) return std::unexpected(last_sync.error());
  auto records_count = statement.column_int64(1);
  if (!records_count) return std::unexpected(records_count.error());
  return SyncStatus{std::move(*last_sync), *records_count};
}

std::expected<void, std::string> run_report(std::FILE* out) {
  // These lines come before the open, so even a failed open leaves them on out.
  write(out, kHeading);
  write(out, kCheckingBefore);

  auto connection = Connection::open(kDatabasePath);
  if (!connection) {
    // {:?} wraps the sentence in quotes, which gives Error: "Failed to open database: unable to
    // open database file".
    return std::unexpected(fmt::format("{:?}", fmt::format(kOpenFailed, connection.error().message)));
  }

  auto total = count_all_p3(*connection);
  if (!total) return failure(total.error());
  fmt::print(out, kTotalLine, *total);

  int missing = 0;
  for (std::string_view period : kLatestPeriods) {
    // The statement is prepared inside the loop because count_p3_period leaves it stepped; reusing
    // it would first need a reset.
    auto statement = Statement::prepare(*connection, kCountPeriodSql);
    if (!statement) return failure(statement.error());
    auto count = count_p3_period(*statement, period);
    if (!count) return failure(count.error());
    // Any count above zero counts as found, so a period stored twice is still one present period.
    if (*count > 0) {
      fmt::print(out, kPeriodFound, period);
    } else {
      fmt::print(out, kPeriodMissing, period);
      // Example: with rows only for 2026045 and 2026046, the last two periods print NOT FOUND and
      // missing ends at 2.
      ++missing;
    }
  }

  // This query runs only after all four period lines are printed, so a missing sync_status table
  // or p3 row fails after them.
  auto statement = Statement::prepare(*connection, kSyncStatusSql);
  if (!statement) return failure(statement.error());
  auto status = query_p3_sync_status(*statement);
  if (!status) return failure(status.error());

  write(out, kSyncHeading);
  fmt::print(out, kLastSyncLine, status->last_sync);
  fmt::print(out, kRecordCountLine, status->records_count);
  fmt::print(out, kActualCountLine, *total);
  // records_count is what the sync row claims, and total is what the table holds. A claim of 7523
  // against 4 rows prints "Expected 7523, got 4".
  if (status->records_count == *total) {
    write(out, kCountMatches);
  } else {
    fmt::print(out, kCountMismatch, status->records_count, *total);
  }

  // Prints a newline, 60 '=' characters, then another newline.
  fmt::print(out, "\n{}\n", std::string(kRuleWidth, '='));
  write(out, kAnalysisHeading);
  fmt::print(out, kAnalysisTotal, *total);
  fmt::print(out, kAnalysisMissing, missing);
  fmt::print(out, kAnalysisLastSync, status->last_sync);
  // The closing explanation appears only when at least one of the four periods had no row.
  write(out, missing == 0 ? kAllPresent : kExplanation);
  return {};
}

}  // namespace veskit
