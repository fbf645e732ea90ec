#pragma once

// The tool's own thin layer over SQLite: one owner per connection and per
// statement, and failures as values that carry SQLite's code and message.

#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace veskit {

struct DbError {
  enum class Kind { Sqlite, NoRows, ColumnType, ParameterCount };

  Kind kind = Kind::Sqlite;
  int code = SQLITE_ERROR;           // Primary result code (Sqlite), or SQLITE_DONE for NoRows.
  int extended_code = SQLITE_ERROR;  // Extended result code (Sqlite only).
  std::string message;               // SQLite's message, or what was wrong with the row.

  // The one-line description written after "Error: " on standard error.
  std::string debug() const;
};

template <typename T>
using DbResult = std::expected<T, DbError>;

class Connection {
 public:
  // Opens an existing file read-write (a missing one is an error), with URI
  // file names, no per-connection mutex and a 5000 ms busy time-out.
  static DbResult<Connection> open(const char* path);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&&) = delete;
  ~Connection();

  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

class Statement {
 public:
  // The connection must outlive the statement.
  static DbResult<Statement> prepare(const Connection& connection, std::string_view sql);

  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  int parameter_count() const;
  // Fails unless the statement has exactly `expected` parameters.
  DbResult<void> expect_parameters(int expected) const;
  DbResult<void> bind_text(int index, std::string_view text);
  // Steps to the first row; no row at all is the NoRows error.
  DbResult<void> first_row();
  // Reads a column of the current row; a value of another storage class
  // (NULL included) is the ColumnType error.
  DbResult<std::int64_t> column_int64(int index) const;
  DbResult<std::string> column_text(int index) const;

 private:
  explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
  DbError column_type_error(int index) const;
  DbError last_error() const;
  sqlite3_stmt* statement_;
};

}  // namespace veskit
