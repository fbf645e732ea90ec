#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane::database {

// Asks where the running executable is; nullopt when that cannot be told.
using ExecutableLookup = std::function<std::optional<std::filesystem::path>()>;

std::optional<std::filesystem::path> current_executable_path();

// Where data.db is looked for, in order: names relative to the current
// directory (kept relative), then names in the running executable's folder,
// the executable asked for once per name; where its folder cannot be told,
// the bare name is tried instead. The page's queries and the synchronisation
// search this one list, so that the synchronisation writes the file the page
// reads.
namespace detail {
inline constexpr std::string_view kRelativeNames[] = {"data.db", "../data.db", "../../data.db", "_up_/data.db"};
inline constexpr std::string_view kExecutableNames[] = {"data.db", "_up_/data.db"};
}  // namespace detail

// Every place tried, in order.
std::vector<std::filesystem::path> database_candidates(const ExecutableLookup& executable = current_executable_path);

// The first place that exists as any kind of entry (links followed), or
// "Could not find data.db". The executable is asked for only when the search
// gets that far.
std::expected<std::filesystem::path, std::string> find_database_path(
    const ExecutableLookup& executable = current_executable_path);

}  // namespace tallyvane::database
