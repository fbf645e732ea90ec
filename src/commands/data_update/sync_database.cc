/*
 * Finds data.db with the shared location search, passing its error text on unchanged, and opens
 * the first path found.
 */
#include "commands/data_update/sync_database.h"

namespace tallyvane::data_update {

std::expected<database::Connection, std::string> open_sync_database(const database::ExecutableLookup& executable) {
  auto path = database::find_database_path(executable);
  if (!path) return std::unexpected(std::move(path).error());
  return database::open_database(*path);
}

}  // namespace tallyvane::data_update
