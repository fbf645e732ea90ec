/*
 * Test helpers for sync tests. ScratchDirectory moves the process into a new temporary folder for
 * its lifetime, so relative names such as data.db land inside it. create_database opens a
 * connection and builds one table per LotterySource, shaped by that game's layout, plus a
 * sync_status table. rows and single read query results back as text, and run drives one coroutine
 * to completion. A typical test makes the ScratchDirectory first, then the database, runs the code
 * under test through run, and checks the tables with rows or single.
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

#include "commands/data_update/game_layouts.h"
#include "commands/data_update/sources.h"
#include "commands/data_update/sync_database.h"

// Test-only helpers: a fresh working directory, a data.db with the game
// tables, and plain queries against it.
namespace tallyvane::data_update::testing {

// A new empty folder that is the working directory while the value lives.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tallyvane-sync-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the buffer with a unique suffix and creates the
    // folder, so path_ takes the name that was actually made.
    path_ = ::mkdtemp(pattern.data());
    // The old directory is saved before the switch so the destructor can return to it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    // The old directory is restored before the folder is removed, so the process is not left
    // inside a deleted directory; remove_all's error_code overload keeps cleanup from throwing in
    // a destructor.
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The columns of each game's table after period, draw_date and numbers.
inline std::vector<std::string> table_columns(std::string_view code) {
  // code must name a game that find_game_layout knows, since the layout is used without a check.
  const GameLayout* layout = find_game_layout(code);
  std::vector<std::string> columns = {"period", "draw_date", "numbers"};
  // Ball-list columns come after numbers and before the layout's text columns; a RedAndBlue game
  // gives period, draw_date, numbers, red_balls, blue_ball, then its own columns.
  if (layout->ball_lists == BallLists::RedAndBlue) columns.insert(columns.end(), {"red_balls", "blue_ball"});
  if (layout->ball_lists == BallLists::FrontAndBack) columns.insert(columns.end(), {"front_balls", "back_balls"});
  for (const TextColumn& column : layout->columns) columns.push_back(column.name);
  return columns;
}

inline void create_schema(sqlite3* db) {
  std::string sql;
  for (const LotterySource& source : LOTTERY_SOURCES) {
    std::string columns;
    for (const std::string& column : table_columns(source.code)) {
      // Every entry ends in ", " so the updated_at column appended below closes the list without a
      // stray comma.
      columns += column == "period"      ? "period TEXT NOT NULL UNIQUE, "
                 : column == "blue_ball" ? "blue_ball INTEGER, "
                                         : column + " TEXT, ";
    }
    sql += fmt::format("CREATE TABLE {} ({}updated_at TEXT);\n", source.code, columns);
  }
  sql +=
      "CREATE TABLE sync_status (lottery_type TEXT NOT NULL UNIQUE, last_sync TEXT, records_count INTEGER, "
      "status TEXT);\n";
  // An ASSERT inside a helper returns only from create_schema, not from the calling test.
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

inline Connection create_database(const std::filesystem::path& path) {
  auto connection = open_connection(path.string());
  EXPECT_TRUE(connection.has_value());
  create_schema(connection->get());
  return std::move(*connection);
}

// Every row of `sql`, each column as text ("NULL" for a null).
inline std::vector<std::vector<std::string>> rows(sqlite3* db, const std::string& sql) {
  std::vector<std::vector<std::string>> result;
  sqlite3_stmt* statement = nullptr;
  // A length of -1 reads sql up to its terminating NUL; if prepare fails, statement stays null,
  // sqlite3_step then returns SQLITE_MISUSE, and the result is empty.
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string>& row = result.emplace_back();
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      // SQLite gives a null pointer for SQL NULL and converts numbers to text, so INTEGER 7 reads
      // as "7".
      const unsigned char* text = sqlite3_column_text(statement, i);
      row.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
  }
  sqlite3_finalize(statement);
  return result;
}

inline std::string single(sqlite3* db, const std::string& sql) {
  auto result = rows(db, sql);
  // Only the first column of the first row is used; any other rows are ignored.
  return result.empty() || result[0].empty() ? "<no row>" : result[0][0];
}

// Runs one coroutine to its end on a thread of its own.
template <typename T>
T run(asio::awaitable<T> task) {
  asio::io_context io;
  auto future = asio::co_spawn(io, std::move(task), asio::use_future);
  // io.run drives the loop on the calling thread until the coroutine and any work it queued are
  // done; future.get then returns its value or rethrows what it threw.
  io.run();
  return future.get();
}

}  // namespace tallyvane::data_update::testing
