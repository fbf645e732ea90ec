#include "state/database/location.h"

#include <sys/stat.h>

#include <system_error>

namespace tallyvane::database {

namespace {

constexpr auto kNotFound = "Could not find data.db";
constexpr const char* kRelativeCandidates[] = {"data.db", "../data.db", "../../data.db", "_up_/data.db"};
constexpr const char* kExecutableCandidates[] = {"data.db", "_up_/data.db"};

// Metadata that can be read, following links, is all that makes an entry count.
bool entry_exists(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

std::optional<std::filesystem::path> current_executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

std::vector<std::filesystem::path> database_candidates(const ExecutableLookup& executable) {
  std::vector<std::filesystem::path> candidates(std::begin(kRelativeCandidates), std::end(kRelativeCandidates));
  for (const char* name : kExecutableCandidates) {
    auto exe = executable();
    // A path with no relative part (empty, or the root itself) has no parent folder.
    if (exe && exe->has_relative_path()) {
      candidates.push_back(exe->parent_path() / name);
    } else {
      candidates.emplace_back(name);
    }
  }
  return candidates;
}

std::expected<std::filesystem::path, std::string> find_database_path(const ExecutableLookup& executable) {
  for (auto& candidate : database_candidates(executable)) {
    if (entry_exists(candidate)) return candidate;
  }
  return std::unexpected(std::string(kNotFound));
}

}  // namespace tallyvane::database
