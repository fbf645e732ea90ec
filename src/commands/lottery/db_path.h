#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <filesystem>
#include <string>

#include "state/database/db_state.h"
#include "state/database/location.h"

namespace tallyvane::lottery {

// The data.db path cached in `state`. The first call that finds the file
// logs "Found database at: ..." and caches it; until then every call
// searches again. No lock is held while searching or logging.
asio::awaitable<std::expected<std::filesystem::path, std::string>> get_db_path(database::DbState& state);
// The same with the executable's path asked of `executable`, which must
// outlive the call.
asio::awaitable<std::expected<std::filesystem::path, std::string>> get_db_path(
    database::DbState& state, const database::ExecutableLookup& executable);

// The current directory's grandparent joined with "data", as text. It does
// not look at whether that folder exists.
std::expected<std::string, std::string> get_default_data_dir();

}  // namespace tallyvane::lottery
