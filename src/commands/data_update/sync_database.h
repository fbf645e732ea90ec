#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

// The synchronisation's own way into data.db: one connection per game, and
// statements with positional values, run once or prepared once for a game's
// rows.
namespace tallyvane::data_update {

struct ConnectionCloser {
  void operator()(sqlite3* db) const;
};

// Owns one open connection; it is closed when the value goes away.
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// A value bound by position: text as UTF-8 text, an integer as 64-bit.
using StatementValue = std::variant<std::string, std::int64_t>;

// Read-write, created when missing, URI file names, no per-connection mutex,
// extended result codes, busy time-out 5000 ms.
std::expected<Connection, std::string> open_connection(const std::string& path);

// Prepares `sql`, binds `values` by position, steps it to completion and
// finalizes it. Fails without running when the count of values differs from
// the statement's parameter count. The error is the library's text.
std::expected<void, std::string> execute_statement(sqlite3* db, std::string_view sql,
                                                   std::span<const StatementValue> values = {});

void close_connection(Connection connection);

// One prepared statement that runs many times, as `execute_statement` runs
// it once: bind by position, step to completion; then it is reset.
class PreparedStatement {
 public:
  static std::expected<PreparedStatement, std::string> prepare(sqlite3* db, std::string_view sql);
  std::expected<void, std::string> run(std::span<const StatementValue> values);

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  PreparedStatement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// Finds data.db afresh: "data.db", "../data.db", "../../data.db" and
// "_up_/data.db" relative to the working directory, then "_up_/data.db" in
// the running executable's folder; opens the first that exists.
std::expected<Connection, std::string> open_sync_database();

namespace detail {
// The same search with the executable's path given (empty: none known).
std::expected<Connection, std::string> open_sync_database(const std::filesystem::path& executable);
}  // namespace detail

}  // namespace tallyvane::data_update
