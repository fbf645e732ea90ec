/*
 * Wraps the SQLite C API in move-only owners and turns each failing call into a DbError value
 * instead of an exception. Connection::open yields the handle, and Statement::prepare compiles SQL
 * against it. A caller then checks the parameter count, binds, steps to the first row and reads
 * typed columns, and each step returns a DbResult that ends the chain on error. Errors raised by
 * SQLite itself take their code and message from the connection through error_of; the other kinds
 * carry a code and a text built here.
 */
#include "database.h"

#include <fmt/format.h>

#include <utility>

namespace veskit {
namespace {

// How long a connection waits on a locked database before a call gives up with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

// Without a handle only rc is known, so its low byte gives the primary code and sqlite3_errstr the
// generic text. With a handle, the connection's extended code and message win over rc. Example:
// extended 266 (SQLITE_IOERR_READ) & 0xff gives 10, SQLITE_IOERR.
DbError error_of(sqlite3* db, int rc) {
  if (db == nullptr) return DbError{DbError::Kind::Sqlite, rc & 0xff, rc, sqlite3_errstr(rc)};
  const int extended = sqlite3_extended_errcode(db);
  return DbError{DbError::Kind::Sqlite, extended & 0xff, extended, sqlite3_errmsg(db)};
}

// The default arm also covers SQLITE_NULL, so a NULL value is named Null.
std::string_view storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "Integer";
    case SQLITE_FLOAT:
      return "Real";
    case SQLITE_TEXT:
      return "Text";
    case SQLITE_BLOB:
      return "Blob";
    default:
      return "Null";
  }
}

// Sqlite leaves the switch and reaches the final return, so every path returns a name.
std::string_view kind_name(DbError::Kind kind) {
  switch (kind) {
    case DbError::Kind::NoRows:
      return "QueryReturnedNoRows";
    case DbError::Kind::ColumnType:
      return "InvalidColumnType";
    case DbError::Kind::ParameterCount:
      return "InvalidParameterCount";
    case DbError::Kind::Sqlite:
      break;
  }
  return "SqliteFailure";
}

}  // namespace

// {:?} prints the message quoted and escaped, and {{ }} are literal braces, e.g.
// QueryReturnedNoRows { code: 101 (no more rows available), extended_code: 101, message: "query
// returned no rows" }.
std::string DbError::debug() const {
  return fmt::format("{} {{ code: {} ({}), extended_code: {}, message: {:?} }}", kind_name(kind), code,
                     sqlite3_errstr(code), extended_code, message);
}

DbResult<Connection> Connection::open(const char* path) {
  sqlite3* db = nullptr;
  // No create: a missing file is an error, not an empty data.db that
  // kestrune would later find and take for its database.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path, &db, flags, nullptr);
  Connection connection(db);  // Owns the handle even when the open failed.
  if (rc != SQLITE_OK) return std::unexpected(error_of(db, rc));
  // Without the time-out, a lock held by another connection would make a call fail at once with
  // SQLITE_BUSY.
  if (const int busy = sqlite3_busy_timeout(db, kBusyTimeoutMs); busy != SQLITE_OK) {
    return std::unexpected(error_of(db, busy));
  }
  return connection;
}

// The moved-from object keeps a null handle, and closing null is a no-op, so only one destructor
// closes the database.
Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection::~Connection() { sqlite3_close(db_); }

DbResult<Statement> Statement::prepare(const Connection& connection, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  // The length is passed, so sql needs no terminating NUL. The tail is ignored, so only the first
  // statement in the text is compiled.
  const int rc = sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(error_of(connection.handle(), rc));
  return Statement(statement);
}

Statement::Statement(Statement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}

Statement::~Statement() { sqlite3_finalize(statement_); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(statement_); }

DbResult<void> Statement::expect_parameters(int expected) const {
  const int given = parameter_count();
  if (given == expected) return {};
  // Both codes are set to SQLITE_RANGE, and the message names both counts, e.g. "the statement has
  // 1 parameters, expected 0".
  return std::unexpected(DbError{DbError::Kind::ParameterCount, SQLITE_RANGE, SQLITE_RANGE,
                                 fmt::format("the statement has {} parameters, expected {}", given, expected)});
}

DbResult<void> Statement::bind_text(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end right after the call.
  // Parameter indexes start at 1.
  const int rc = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) return std::unexpected(last_error());
  return {};
}

DbResult<void> Statement::first_row() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return {};
  // SQLITE_DONE on the first step means the result is empty. It is reported as NoRows with code
  // 101, not as a SQLite failure.
  if (rc == SQLITE_DONE) {
    return std::unexpected(DbError{DbError::Kind::NoRows, SQLITE_DONE, SQLITE_DONE, "query returned no rows"});
  }
  return std::unexpected(last_error());
}

DbResult<std::int64_t> Statement::column_int64(int index) const {
  // There is no conversion: a REAL, TEXT or NULL value fails instead of being coerced to an
  // integer.
  if (sqlite3_column_type(statement_, index) != SQLITE_INTEGER) return std::unexpected(column_type_error(index));
  return sqlite3_column_int64(statement_, index);
}

DbResult<std::string> Statement::column_text(int index) const {
  if (sqlite3_column_type(statement_, index) != SQLITE_TEXT) return std::unexpected(column_type_error(index));
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
  // The length comes from sqlite3_column_bytes, read after the text pointer, so embedded NUL bytes
  // are kept.
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
}

DbError Statement::column_type_error(int index) const {
  const char* name = sqlite3_column_name(statement_, index);
  // SQLITE_MISMATCH (20) fills both codes, e.g. "column 1 (records_count) holds Text".
  return DbError{DbError::Kind::ColumnType, SQLITE_MISMATCH, SQLITE_MISMATCH,
                 fmt::format("column {} ({}) holds {}", index, name != nullptr ? name : "?",
                             storage_class_name(sqlite3_column_type(statement_, index)))};
}

DbError Statement::last_error() const {
  sqlite3* db = sqlite3_db_handle(statement_);
  // The failed step or bind leaves its error on the owning connection. Because db is not null,
  // error_of uses that connection's extended code and message rather than this primary code.
  return error_of(db, sqlite3_errcode(db));
}

}  // namespace veskit
