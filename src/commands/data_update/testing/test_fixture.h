/*
 * Test helpers for the sync command. create_database opens a connection and runs the schema script
 * from fixture_schema_sql, and rows and single read query results back as text. make_line builds a
 * synthetic result line of any width, and number_count_of finds how many numbers a game's line
 * carries, so the two combine into lines shaped like a given game's. run_to_end is brought in for
 * running coroutines.
 */
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/data_update/sources.h"
#include "commands/data_update/testing/fixture_schema.h"
#include "platform/tasks/testing/run_to_end.h"
#include "state/database/sqlite.h"
#include "testing/temp_dir.h"

// Test-only helpers: a fresh working directory, a data.db with the game
// tables, and plain queries against it.
namespace tallyvane::data_update::testing {

inline void create_schema(sqlite3* db) {
  // An ASSERT here returns only from create_schema; the caller goes on.
  ASSERT_EQ(sqlite3_exec(db, fixture_schema_sql().c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

inline database::Connection create_database(const std::filesystem::path& path) {
  auto connection = database::open_connection(path.string());
  EXPECT_TRUE(connection.has_value());
  create_schema(connection->get());
  return std::move(*connection);
}

// Every row of `sql`, each column as text ("NULL" for a null).
inline std::vector<std::vector<std::string>> rows(sqlite3* db, const std::string& sql) {
  std::vector<std::vector<std::string>> result;
  sqlite3_stmt* statement = nullptr;
  // If prepare fails, statement stays null, the step loop never runs, and finalize on null does
  // nothing, so the result is empty.
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string>& row = result.emplace_back();
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* text = sqlite3_column_text(statement, i);
      row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
  }
  sqlite3_finalize(statement);
  return result;
}

inline std::string single(sqlite3* db, const std::string& sql) {
  auto result = rows(db, sql);
  // Gives "<no row>" for no row or no columns; otherwise the first cell, ignoring every other row.
  return result.empty() || result[0].empty() ? "<no row>" : result[0][0];
}

// A line of `count` fields: period, date, the numbers 1..N, then "f<index>".
inline ResultLine make_line(std::string period, unsigned number_count, size_t count) {
  ResultLine line = {std::move(period), "20240105"};
  // make_line("2024001", 3, 7) gives 2024001, 20240105, 1, 2, 3, f5, f6; a count of 2 or less
  // keeps only the period and the date.
  for (size_t i = 2; i < count; ++i)
    line.push_back(i < 2 + number_count ? std::to_string(i - 1) : fmt::format("f{}", i));
  return line;
}

inline unsigned number_count_of(std::string_view code) {
  for (const LotterySource& source : LOTTERY_SOURCES) {
    if (source.code == code) return source.number_count;
  }
  // An unknown code gives 0, so a line built with it has no number fields, only "f" fields.
  return 0;
}

using tasks::run_to_end;

}  // namespace tallyvane::data_update::testing
