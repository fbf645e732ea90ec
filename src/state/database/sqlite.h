#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tallyvane::database {

// A failure of the database engine (or of the wrapper around it), with the
// text that follows a message prefix.
struct DbError {
  std::string text;
};

// The one way into data.db, for the queries and the synchronisation alike.

// Owns one connection; closes it when destroyed.
class Connection {
 public:
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  Connection(Connection&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Connection& operator=(Connection&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~Connection() { sqlite3_close_v2(handle_); }

  sqlite3* get() const { return handle_; }
  // The engine's text for the last failure on this connection.
  DbError last_error() const { return DbError{sqlite3_errmsg(handle_)}; }

 private:
  sqlite3* handle_;
};

// A value bound by position: text as UTF-8 text, an integer as 64-bit.
using StatementValue = std::variant<std::string, std::int64_t>;

// Owns one prepared statement; finalizes it when destroyed.
class Statement {
 public:
  Statement(Statement&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~Statement() { sqlite3_finalize(handle_); }

  // Prepares the first statement that `sql` holds.
  static std::expected<Statement, DbError> prepare(const Connection& connection, std::string_view sql);

  sqlite3_stmt* get() const { return handle_; }
  int parameter_count() const { return sqlite3_bind_parameter_count(handle_); }

  // Binds `values` by position and steps the statement to completion; then
  // it is reset, ready to run again. Fails without running when the count
  // of values differs from the parameter count.
  std::expected<void, DbError> run(std::span<const StatementValue> values);

 private:
  explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}
  sqlite3_stmt* handle_;
};

enum class Step { Row, Done };

// Steps `statement` once: a row, the end, or the engine's error.
std::expected<Step, DbError> step(const Connection& connection, const Statement& statement);

// Opens `path` read-write (created when missing) with URI names, no
// per-connection mutex, extended result codes and a 5000 ms busy time-out.
std::expected<Connection, DbError> open_connection(const std::string& path);

// The same for a path that must be UTF-8 text without NUL characters; the
// error is "Failed to open database: {}".
std::expected<Connection, std::string> open_database(const std::filesystem::path& path);

// Prepares `sql`, runs it once as Statement::run does and finalizes it.
std::expected<void, DbError> execute_statement(const Connection& connection, std::string_view sql,
                                               std::span<const StatementValue> values = {});

void close_connection(Connection connection);

// `name` as an SQL identifier: in double quotes, inner double quotes doubled.
std::string quote_identifier(std::string_view name);

}  // namespace tallyvane::database
