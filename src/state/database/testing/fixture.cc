/*
 * Builds and inspects small SQLite files for tests through the raw C API. Each helper opens the
 * file at the given path, runs its SQL through the local run, and closes the file again, so no
 * connection is kept between calls. exec and column_values turn engine errors into non-fatal
 * GoogleTest failures, while succeeds only reports them. The schema and game-table builders and
 * insert_full_draws generate SQL text and hand it to exec.
 */
#include "state/database/testing/fixture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tallyvane::database::testing {

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  // Throws std::filesystem::filesystem_error when folder cannot be entered.
  std::filesystem::current_path(folder);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  std::error_code ignored;
  // The error is ignored because a destructor must not throw, so the directory may stay changed.
  std::filesystem::current_path(previous_, ignored);
}

std::string schema_sql() {
  std::ifstream in(TALLYVANE_SCHEMA_PATH);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path prepare_db_script() { return TALLYVANE_PREPARE_DB; }

namespace {

using RowSink = std::vector<std::string>;

int collect_first_column(void* sink, int, char** values, char**) {
  // SQL NULL arrives as a null pointer. Only column 0 is kept, and returning 0 lets sqlite3_exec
  // go on to the next row.
  static_cast<RowSink*>(sink)->push_back(values[0] ? values[0] : "NULL");
  return 0;
}

// Runs `sql`; the engine's error text, or "" on success.
std::string run(const std::filesystem::path& path, std::string_view sql, RowSink* rows) {
  sqlite3* db = nullptr;
  std::string failure;
  // sqlite3_open creates a missing file and may leave a handle even when it fails, so the close
  // below runs on both branches.
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    failure = sqlite3_errmsg(db);
  } else {
    char* error = nullptr;
    // sqlite3_exec needs NUL-terminated text and runs every statement in it. Without rows, no
    // callback is made.
    if (sqlite3_exec(db, std::string(sql).c_str(), rows ? collect_first_column : nullptr, rows, &error) != SQLITE_OK) {
      failure = error ? error : "unknown error";
    }
    // sqlite3_free accepts a null pointer, so this runs whether or not there was an error.
    sqlite3_free(error);
  }
  sqlite3_close(db);
  return failure;
}

}  // namespace

void exec(const std::filesystem::path& path, std::string_view sql) {
  const std::string failure = run(path, sql, nullptr);
  // ADD_FAILURE marks the test failed but lets it continue.
  if (!failure.empty()) ADD_FAILURE() << "fixture SQL failed: " << failure << "\n" << sql;
}

std::vector<std::string> column_values(const std::filesystem::path& path, std::string_view sql) {
  RowSink rows;
  const std::string failure = run(path, sql, &rows);
  if (!failure.empty()) ADD_FAILURE() << "fixture query failed: " << failure << "\n" << sql;
  // Rows collected before a failure are still returned.
  return rows;
}

bool succeeds(const std::filesystem::path& path, std::string_view sql) { return run(path, sql, nullptr).empty(); }

void create_schema_db(const std::filesystem::path& path) { exec(path, schema_sql()); }

void create_untyped_game_table(const std::filesystem::path& path, const Game& game) {
  // Table and column names go in unquoted and without types.
  exec(path, fmt::format("CREATE TABLE {} ({});", game.code, fmt::join(column_names(game), ", ")));
}

void insert_full_draws(const std::filesystem::path& path, const Game& game, int count) {
  std::vector<std::string> values;
  int text_column = 0;
  const std::vector<std::string_view> columns = column_names(game);
  for (std::string_view column : columns) {
    if (column == "period") {
      values.push_back("printf('%07d', i)");
    } else if (column == "draw_date") {
      values.push_back("date('2020-01-01', '+' || i || ' days')");
    } else if (column == "numbers") {
      values.push_back(game.code == "kl8" ? "'[2,5,9,13,18,21,27,30,34,38,41,45,50,53,58,61,66,70,74,79]'"
                                          : "'[3,8,12,19,25,31,7]'");
    } else if (column.ends_with("_balls")) {
      values.push_back("'[3,8,12,19,25]'");
    } else if (column == "blue_ball") {
      values.push_back("i % 16 + 1");
    } else {
      // The k-th other column, counted from 0, gets the multiplier 7919 + 104729·k. For the first
      // such column at i = 4, the text is 31676.
      values.push_back(fmt::format("printf('%d', i * {} % 10000000)", 7919 + 104729 * text_column++));
    }
  }
  // New rows are numbered after those already present. With 3 rows and count 2, i runs over 4 and
  // 5, giving periods 0000004 and 0000005 and dates 4 and 5 days after the base date.
  exec(path, fmt::format("WITH RECURSIVE n(i) AS (SELECT (SELECT count(*) FROM {0}) + 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < (SELECT count(*) FROM {0}) + {1}) INSERT INTO {0} ({2}, updated_at) SELECT {3}, "
                         "CURRENT_TIMESTAMP FROM n;",
                         game.code, count, fmt::join(columns, ", "), fmt::join(values, ", ")));
}

// The default mode of std::ofstream truncates an existing file to empty.
void touch(const std::filesystem::path& path) { std::ofstream{path}; }

}  // namespace tallyvane::database::testing
