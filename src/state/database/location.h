#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tallyvane::database {

// Asks where the running executable is; nullopt when that cannot be told.
using ExecutableLookup = std::function<std::optional<std::filesystem::path>()>;

std::optional<std::filesystem::path> current_executable_path();

// The places data.db may be, in search order: four relative to the current
// directory (kept relative), then two in the executable's folder. The
// executable is asked for once per candidate that needs it.
std::vector<std::filesystem::path> database_candidates(const ExecutableLookup& executable = current_executable_path);

// The first candidate that exists as any kind of entry (links followed), or
// "Could not find data.db".
std::expected<std::filesystem::path, std::string> find_database_path(
    const ExecutableLookup& executable = current_executable_path);

}  // namespace tallyvane::database
