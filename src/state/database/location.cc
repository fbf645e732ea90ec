#include "state/database/location.h"

#include <sys/stat.h>

#include <system_error>

#include "state/database/utf8.h"

namespace tallyvane::database {

namespace {

constexpr auto kNotFound = "Could not find data.db";

// Metadata that can be read, following links, is all that makes an entry count.
bool entry_exists(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// Calls visit(candidate) for each place in order until it returns true.
template <typename Visit>
void for_each_candidate(const DatabaseSearch& search, const ExecutableLookup& executable, Visit visit) {
  for (std::string_view name : search.relative) {
    if (visit(std::filesystem::path(name))) return;
  }
  for (std::string_view name : search.beside_executable) {
    auto exe = executable();
    // A path with no relative part (empty, or the root itself) has no parent folder.
    if (exe && exe->has_relative_path()) {
      std::filesystem::path candidate = exe->parent_path() / name;
      if (search.as_utf8_text) candidate = utf8_lossy(candidate.native());
      if (visit(candidate)) return;
    } else if (search.bare_name_without_folder) {
      if (visit(std::filesystem::path(name))) return;
    }
  }
}

}  // namespace

std::optional<std::filesystem::path> current_executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

std::vector<std::filesystem::path> database_candidates(const DatabaseSearch& search,
                                                       const ExecutableLookup& executable) {
  std::vector<std::filesystem::path> candidates;
  for_each_candidate(search, executable, [&candidates](std::filesystem::path candidate) {
    candidates.push_back(std::move(candidate));
    return false;
  });
  return candidates;
}

std::vector<std::filesystem::path> database_candidates(const ExecutableLookup& executable) {
  return database_candidates(QUERY_DATABASE_SEARCH, executable);
}

std::expected<std::filesystem::path, std::string> find_database(const DatabaseSearch& search,
                                                                const ExecutableLookup& executable) {
  std::optional<std::filesystem::path> found;
  for_each_candidate(search, executable, [&found](std::filesystem::path candidate) {
    if (!entry_exists(candidate)) return false;
    found = std::move(candidate);
    return true;
  });
  if (!found) return std::unexpected(std::string(kNotFound));
  return std::move(*found);
}

std::expected<std::filesystem::path, std::string> find_database_path(const ExecutableLookup& executable) {
  return find_database(QUERY_DATABASE_SEARCH, executable);
}

}  // namespace tallyvane::database
