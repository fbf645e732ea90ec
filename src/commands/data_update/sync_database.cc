#include "commands/data_update/sync_database.h"

#include <optional>

#include "state/database/location.h"

namespace tallyvane::data_update {

namespace {

std::expected<database::Connection, std::string> open_found(const database::ExecutableLookup& executable) {
  auto path = database::find_database(database::SYNC_DATABASE_SEARCH, executable);
  if (!path) return std::unexpected(std::move(path).error());
  return database::open_database(*path);
}

}  // namespace

std::expected<database::Connection, std::string> open_sync_database() {
  return open_found(database::current_executable_path);
}

std::expected<database::Connection, std::string> detail::open_sync_database(const std::filesystem::path& executable) {
  return open_found([&executable]() -> std::optional<std::filesystem::path> {
    if (executable.empty()) return std::nullopt;
    return executable;
  });
}

}  // namespace tallyvane::data_update
