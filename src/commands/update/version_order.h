#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Semantic Versioning 2.0.0 precedence for the update checks.
namespace tallyvane::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // the dot-separated identifiers
};

// Reads "1.2.3", "1.2.3-rc.1", "1.2.3+build.5" and the same with a leading
// "v"; build metadata is read and dropped, as it never decides precedence.
std::optional<Version> parse_version(std::string_view text);

std::strong_ordering compare_versions(const Version& a, const Version& b);

// True when `latest` has the higher precedence. A text that is not a version
// is never newer, and is logged.
bool is_newer_version(std::string_view latest, std::string_view current);

}  // namespace tallyvane::update
