#pragma once

#include <expected>
#include <string>

#include "state/database/location.h"
#include "state/database/sqlite.h"

// How the synchronisation finds and opens data.db: afresh for every game, in
// the same places as the page's queries (state/database/location.h), so that
// it writes the file the page reads. Its statements run through the queries'
// own SQLite layer (state/database/sqlite.h).
namespace tallyvane::data_update {

// The first place of the data.db search that exists, opened; or "Could not
// find data.db", or "Failed to open database: {}".
std::expected<database::Connection, std::string> open_sync_database(
    const database::ExecutableLookup& executable = database::current_executable_path);

}  // namespace tallyvane::data_update
