#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane::database {

// Asks where the running executable is; nullopt when that cannot be told.
using ExecutableLookup = std::function<std::optional<std::filesystem::path>()>;

std::optional<std::filesystem::path> current_executable_path();

// Where one side of the program looks for data.db, in search order: names
// relative to the current directory (kept relative), then names in the
// running executable's folder, the executable asked for once per name.
struct DatabaseSearch {
  std::span<const std::string_view> relative;
  std::span<const std::string_view> beside_executable;
  // Where the executable's folder cannot be told: true tries the bare name
  // instead, false leaves the name out.
  bool bare_name_without_folder;
  // Whether a name beside the executable is tried as UTF-8 text, with
  // U+FFFD for what is not.
  bool as_utf8_text;
};

namespace detail {
inline constexpr std::string_view kRelativeNames[] = {"data.db", "../data.db", "../../data.db", "_up_/data.db"};
inline constexpr std::string_view kQueryExecutableNames[] = {"data.db", "_up_/data.db"};
inline constexpr std::string_view kSyncExecutableNames[] = {"_up_/data.db"};
}  // namespace detail

// The queries': six places, the last two always tried.
inline constexpr DatabaseSearch QUERY_DATABASE_SEARCH{detail::kRelativeNames, detail::kQueryExecutableNames, true,
                                                      false};
// The synchronisation's: a data.db in the executable's own folder is not tried.
inline constexpr DatabaseSearch SYNC_DATABASE_SEARCH{detail::kRelativeNames, detail::kSyncExecutableNames, false, true};

// Every place `search` tries, in order.
std::vector<std::filesystem::path> database_candidates(const DatabaseSearch& search,
                                                       const ExecutableLookup& executable = current_executable_path);
// The queries' places.
std::vector<std::filesystem::path> database_candidates(const ExecutableLookup& executable = current_executable_path);

// The first place of `search` that exists as any kind of entry (links
// followed), or "Could not find data.db". The executable is asked for only
// when the search gets that far.
std::expected<std::filesystem::path, std::string> find_database(const DatabaseSearch& search,
                                                                const ExecutableLookup& executable);

// The queries' search.
std::expected<std::filesystem::path, std::string> find_database_path(
    const ExecutableLookup& executable = current_executable_path);

}  // namespace tallyvane::database
