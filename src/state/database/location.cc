#include "state/database/location.h"

#include <sys/stat.h>

#include <system_error>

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
void for_each_candidate(const ExecutableLookup& executable, Visit visit) {
  for (std::string_view name : detail::kRelativeNames) {
    if (visit(std::filesystem::path(name))) return;
  }
  for (std::string_view name : detail::kExecutableNames) {
    auto exe = executable();
    // A path with no relative part (empty, or the root itself) has no parent folder.
    if (visit(exe && exe->has_relative_path() ? exe->parent_path() / name : std::filesystem::path(name))) return;
  }
}

}  // namespace

std::optional<std::filesystem::path> current_executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

std::vector<std::filesystem::path> database_candidates(const ExecutableLookup& executable) {
  std::vector<std::filesystem::path> candidates;
  for_each_candidate(executable, [&candidates](std::filesystem::path candidate) {
    candidates.push_back(std::move(candidate));
    return false;
  });
  return candidates;
}

std::expected<std::filesystem::path, std::string> find_database_path(const ExecutableLookup& executable) {
  std::optional<std::filesystem::path> found;
  for_each_candidate(executable, [&found](std::filesystem::path candidate) {
    if (!entry_exists(candidate)) return false;
    found = std::move(candidate);
    return true;
  });
  if (!found) return std::unexpected(std::string(kNotFound));
  return std::move(*found);
}

}  // namespace tallyvane::database
