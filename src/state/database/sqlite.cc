#include "state/database/sqlite.h"

#include <fmt/format.h>

#include "state/database/utf8.h"

namespace tallyvane::database {

namespace {

constexpr auto kOpenFailed = "Failed to open database: {}";
constexpr int kBusyTimeoutMs = 5000;
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

std::string open_failed(std::string_view cause) { return fmt::format(kOpenFailed, cause); }

}  // namespace

std::expected<Statement, DbError> Statement::prepare(const Connection& connection, std::string_view sql) {
  sqlite3_stmt* handle = nullptr;
  const int code = sqlite3_prepare_v2(connection.get(), sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
  Statement statement(handle);
  if (code != SQLITE_OK) return std::unexpected(connection.last_error());
  if (handle == nullptr) return std::unexpected(DbError{"the SQL text holds no statement"});
  return statement;
}

std::expected<Step, DbError> step(const Connection& connection, const Statement& statement) {
  switch (sqlite3_step(statement.get())) {
    case SQLITE_ROW:
      return Step::Row;
    case SQLITE_DONE:
      return Step::Done;
    default:
      return std::unexpected(connection.last_error());
  }
}

std::expected<Connection, std::string> open_database(const std::filesystem::path& path) {
  const std::string& name = path.native();
  if (!is_valid_utf8(name)) return std::unexpected(open_failed("the path is not valid UTF-8"));
  if (name.find('\0') != std::string::npos) return std::unexpected(open_failed("the path holds a NUL character"));
  sqlite3* handle = nullptr;
  const int code = sqlite3_open_v2(name.c_str(), &handle, kOpenFlags, nullptr);
  // The handle is owned from here on, even when the open failed.
  Connection connection(handle);
  if (handle == nullptr) return std::unexpected(open_failed(sqlite3_errstr(code)));
  if (code != SQLITE_OK) return std::unexpected(open_failed(sqlite3_errmsg(handle)));
  sqlite3_extended_result_codes(handle, 1);
  if (sqlite3_busy_timeout(handle, kBusyTimeoutMs) != SQLITE_OK) {
    return std::unexpected(open_failed(sqlite3_errmsg(handle)));
  }
  return connection;
}

std::string quote_identifier(std::string_view name) {
  std::string quoted;
  quoted.reserve(name.size() + 2);
  quoted += '"';
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace tallyvane::database
