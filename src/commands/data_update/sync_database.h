#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "state/database/sqlite.h"

// How the synchronisation finds and opens data.db: afresh for every game,
// with its own list of places (database::SYNC_DATABASE_SEARCH). Its
// statements run through the queries' own SQLite layer (state/database/sqlite.h).
namespace tallyvane::data_update {

// The first of "data.db", "../data.db", "../../data.db" and "_up_/data.db"
// relative to the working directory, then "_up_/data.db" in the running
// executable's folder, that exists, opened; or "Could not find data.db", or
// "Failed to open database: {}".
std::expected<database::Connection, std::string> open_sync_database();

namespace detail {
// The same search with the executable's path given (empty: none known).
std::expected<database::Connection, std::string> open_sync_database(const std::filesystem::path& executable);
}  // namespace detail

}  // namespace tallyvane::data_update
