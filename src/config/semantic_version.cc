/*
 * Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]" into numbers and strings, and reports failures with the
 * whole input quoted. The build part after the first '+' is cut off first, then the pre-release
 * after the first '-' of what remains. A hyphen inside the build part therefore never starts a
 * pre-release. Whatever is left must be exactly three dot-separated numbers.
 */
#include "config/semantic_version.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace tallyvane::config {

namespace {

bool is_identifier_char(char c) {
  // Admits the dot too, because valid_identifiers checks the placement of dots separately and runs
  // this over the whole dotted text.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

// Dot-separated, non-empty identifiers of [0-9A-Za-z-].
bool valid_identifiers(std::string_view text) {
  // An empty identifier shows up as an empty text, a leading or trailing dot, or a doubled dot. So
  // "rc..1" and "rc." fail, while "rc.1" passes.
  return !text.empty() && text.front() != '.' && text.back() != '.' && text.find("..") == std::string_view::npos &&
         std::ranges::all_of(text, is_identifier_char);
}

std::expected<std::uint64_t, std::string> parse_number(std::string_view part, std::string_view text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // The end check rejects trailing text such as "1x", a value above the u64 range fails with an
  // error code, and a leading zero fails: "01" is refused but "0" passes.
  if (part.empty() || error != std::errc{} || end != part.data() + part.size() || (part.size() > 1 && part[0] == '0'))
    return std::unexpected(fmt::format("invalid version number {:?} in {:?}", part, text));
  return value;
}

}  // namespace

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  std::string_view core = text;
  if (auto plus = core.find('+'); plus != std::string_view::npos) {
    version.build = core.substr(plus + 1);
    core = core.substr(0, plus);
    if (!valid_identifiers(version.build)) return std::unexpected(fmt::format("invalid build part in {:?}", text));
  }
  if (auto dash = core.find('-'); dash != std::string_view::npos) {
    version.pre_release = core.substr(dash + 1);
    core = core.substr(0, dash);
    if (!valid_identifiers(version.pre_release))
      return std::unexpected(fmt::format("invalid pre-release part in {:?}", text));
  }
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto dot = core.find('.');
    bool last = i == 2;
    if (last != (dot == std::string_view::npos))
      return std::unexpected(fmt::format("{:?} is not MAJOR.MINOR.PATCH", text));
    auto number = parse_number(core.substr(0, dot), text);
    if (!number) return std::unexpected(number.error());
    *fields[i] = *number;
    core = last ? std::string_view{} : core.substr(dot + 1);
  }
  return version;
}

}  // namespace tallyvane::config
