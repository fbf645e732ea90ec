#include "commands/data_update/sync_database.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <array>
#include <system_error>

#include "commands/data_update/text_fields.h"

namespace tallyvane::data_update {

namespace {

constexpr std::string_view kNotFound = "Could not find data.db";
constexpr std::string_view kOpenFailed = "Failed to open database: {}";
constexpr std::array<std::string_view, 4> kRelativeCandidates = {"data.db", "../data.db", "../../data.db",
                                                                 "_up_/data.db"};
constexpr std::string_view kBesideExecutable = "_up_/data.db";

bool exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

std::filesystem::path running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace

void ConnectionCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

std::expected<Connection, std::string> open_connection(const std::string& path) {
  sqlite3* raw = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int code = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Connection connection(raw);
  if (code != SQLITE_OK) {
    return std::unexpected(std::string(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code)));
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, 5000);
  return connection;
}

void PreparedStatement::Finalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

std::expected<PreparedStatement, std::string> PreparedStatement::prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
    return std::unexpected(std::string(sqlite3_errmsg(db)));
  }
  if (!raw) return std::unexpected(std::string("the statement text holds no statement"));
  return PreparedStatement(db, raw);
}

std::expected<void, std::string> PreparedStatement::run(std::span<const StatementValue> values) {
  sqlite3_stmt* raw = statement_.get();
  int parameters = sqlite3_bind_parameter_count(raw);
  if (static_cast<size_t>(parameters) != values.size()) {
    return std::unexpected(fmt::format("the statement takes {} values but {} were given", parameters, values.size()));
  }
  // The values are borrowed only until the statement is reset below.
  struct Reset {
    sqlite3_stmt* statement;
    ~Reset() {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  } reset{raw};
  for (int index = 1; const StatementValue& value : values) {
    int code = std::holds_alternative<std::string>(value)
                   ? sqlite3_bind_text(raw, index, std::get<std::string>(value).data(),
                                       static_cast<int>(std::get<std::string>(value).size()), SQLITE_STATIC)
                   : sqlite3_bind_int64(raw, index, std::get<std::int64_t>(value));
    if (code != SQLITE_OK) return std::unexpected(std::string(sqlite3_errmsg(db_)));
    ++index;
  }
  int code;
  while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
  }
  if (code != SQLITE_DONE) return std::unexpected(std::string(sqlite3_errmsg(db_)));
  return {};
}

std::expected<void, std::string> execute_statement(sqlite3* db, std::string_view sql,
                                                   std::span<const StatementValue> values) {
  auto statement = PreparedStatement::prepare(db, sql);
  if (!statement) return std::unexpected(std::move(statement).error());
  return statement->run(values);
}

void close_connection(Connection connection) { connection.reset(); }

std::expected<Connection, std::string> open_sync_database() { return detail::open_sync_database(running_executable()); }

std::expected<Connection, std::string> detail::open_sync_database(const std::filesystem::path& executable) {
  std::string chosen;
  for (std::string_view candidate : kRelativeCandidates) {
    if (exists(candidate)) {
      chosen = candidate;
      break;
    }
  }
  if (chosen.empty() && !executable.empty() && executable.has_parent_path()) {
    std::string beside = to_utf8_lossy((executable.parent_path() / kBesideExecutable).native());
    if (exists(beside)) chosen = std::move(beside);
  }
  if (chosen.empty()) return std::unexpected(std::string(kNotFound));
  auto connection = open_connection(chosen);
  if (!connection) return std::unexpected(fmt::format(fmt::runtime(kOpenFailed), connection.error()));
  return connection;
}

}  // namespace tallyvane::data_update
