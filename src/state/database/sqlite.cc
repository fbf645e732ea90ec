/*
 * Wraps the SQLite C API in owning handles and std::expected results. open_database checks the
 * path and calls open_connection, which opens and configures one Connection. Statement::prepare
 * compiles SQL against that Connection, and run binds, steps and resets it, so one prepared
 * statement can run many times. execute_statement is prepare plus a single run. Each engine
 * failure becomes a DbError holding sqlite3_errmsg or sqlite3_errstr text, and open_database adds
 * the "Failed to open database" prefix.
 */
#include "state/database/sqlite.h"

#include <fmt/format.h>

#include "state/database/utf8.h"

namespace tallyvane::database {

namespace {

constexpr auto kOpenFailed = "Failed to open database: {}";
constexpr int kBusyTimeoutMs = 5000;
// NOMUTEX puts the connection in multi-thread mode, so two threads must not use it at the same
// time.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

std::string open_failed(std::string_view cause) { return fmt::format(kOpenFailed, cause); }

}  // namespace

std::expected<Statement, DbError> Statement::prepare(const Connection& connection, std::string_view sql) {
  sqlite3_stmt* handle = nullptr;
  const int code = sqlite3_prepare_v2(connection.get(), sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
  // The handle is wrapped before the result code is checked, so a handle left by a failed prepare
  // is still finalized.
  Statement statement(handle);
  if (code != SQLITE_OK) return std::unexpected(connection.last_error());
  // Prepare succeeds with a null handle when the text is empty or holds only whitespace and
  // comments.
  if (handle == nullptr) return std::unexpected(DbError{"the SQL text holds no statement"});
  return statement;
}

std::expected<Step, DbError> step(const Connection& connection, const Statement& statement) {
  // Any code other than ROW or DONE is returned as the connection's error text.
  switch (sqlite3_step(statement.get())) {
    case SQLITE_ROW:
      return Step::Row;
    case SQLITE_DONE:
      return Step::Done;
    default:
      return std::unexpected(connection.last_error());
  }
}

std::expected<void, DbError> Statement::run(std::span<const StatementValue> values) {
  sqlite3_stmt* statement = handle_;
  const auto error = [statement] { return DbError{sqlite3_errmsg(sqlite3_db_handle(statement))}; };
  if (static_cast<std::size_t>(parameter_count()) != values.size()) {
    return std::unexpected(
        DbError{fmt::format("the statement takes {} values but {} were given", parameter_count(), values.size())});
  }
  // The values are borrowed only until the statement is reset below.
  struct Reset {
    sqlite3_stmt* statement;
    // This runs on every return below, including a failed bind or step, so the statement is left
    // ready to run again and no borrowed pointer outlives the call.
    ~Reset() {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  } reset{statement};
  for (int index = 1; const StatementValue& value : values) {
    const auto* text = std::get_if<std::string>(&value);
    // SQLITE_STATIC makes the engine read the caller's bytes in place, which holds only because
    // the bindings are cleared before run returns.
    const int code = text != nullptr ? sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                                         SQLITE_STATIC)
                                     : sqlite3_bind_int64(statement, index, std::get<std::int64_t>(value));
    // error() is evaluated before reset's destructor runs, so the message is read before
    // sqlite3_reset.
    if (code != SQLITE_OK) return std::unexpected(error());
    ++index;
  }
  int code;
  // Rows the statement yields are stepped past and discarded.
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  if (code != SQLITE_DONE) return std::unexpected(error());
  return {};
}

std::expected<Connection, DbError> open_connection(const std::string& path) {
  sqlite3* handle = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &handle, kOpenFlags, nullptr);
  // The handle is owned from here on, even when the open failed.
  Connection connection(handle);
  // A null handle means no connection object was allocated, so only the code's generic text is
  // available.
  if (handle == nullptr) return std::unexpected(DbError{sqlite3_errstr(code)});
  if (code != SQLITE_OK) return std::unexpected(connection.last_error());
  // With extended codes on, the codes returned carry the detailed variant, for example a specific
  // kind of I/O error.
  sqlite3_extended_result_codes(handle, 1);
  if (sqlite3_busy_timeout(handle, kBusyTimeoutMs) != SQLITE_OK) return std::unexpected(connection.last_error());
  return connection;
}

std::expected<Connection, std::string> open_database(const std::filesystem::path& path) {
  // native() binds to std::string here, so these are the raw path bytes.
  const std::string& name = path.native();
  if (!is_valid_utf8(name)) return std::unexpected(open_failed("the path is not valid UTF-8"));
  // A NUL would cut short the c_str() name given to sqlite3_open_v2, so a different file would be
  // opened.
  if (name.find('\0') != std::string::npos) return std::unexpected(open_failed("the path holds a NUL character"));
  auto connection = open_connection(name);
  if (!connection) return std::unexpected(open_failed(connection.error().text));
  return std::move(*connection);
}

std::expected<void, DbError> execute_statement(const Connection& connection, std::string_view sql,
                                               std::span<const StatementValue> values) {
  auto statement = Statement::prepare(connection, sql);
  // On either return the local statement is finalized as it goes out of scope.
  if (!statement) return std::unexpected(std::move(statement).error());
  return statement->run(values);
}

// Because the parameter is taken by value, its destructor closes the connection at the end of the
// call.
void close_connection(Connection) {}  // closed as the value goes

std::string quote_identifier(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '"';
  for (char c : name) {
    // Each double quote is doubled: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace tallyvane::database
