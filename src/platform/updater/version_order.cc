/*
 * Orders semantic versions for the update checks. is_newer_version drops an optional leading 'v'
 * and parses both texts. If either fails to parse, it logs that and answers false.
 * compare_versions ranks by major, minor and patch, then by pre-release identifiers split at dots.
 * These are compared one by one, with numeric identifiers below alphanumeric ones, and the longer
 * list wins when all shared identifiers tie.
 */
#include "platform/updater/version_order.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/log/log.h"

namespace tallyvane::update {

namespace {

constexpr std::string_view kUnreadableVersionLog = "[Update] Not a semantic version: {}\n";

bool is_numeric(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Splits at every dot and keeps empty pieces between dots, but not one after a final dot. An empty
// text gives no identifiers.
std::vector<std::string_view> split_identifiers(std::string_view text) {
  std::vector<std::string_view> identifiers;
  while (!text.empty()) {
    std::size_t dot = text.find('.');
    identifiers.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return identifiers;
}

// Numeric identifiers rank below alphanumeric ones and compare as numbers of
// any length: with leading zeros stripped, the longer one is the larger.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  bool a_numeric = is_numeric(a);
  bool b_numeric = is_numeric(b);
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  if (a_numeric) {
    // find_first_not_of gives npos for all zeros, and min turns that into the full size. So "000"
    // becomes empty and ranks as the smallest number.
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    // For "11" against "2", the lengths are 2 and 1, so 11 is larger. With equal lengths, the
    // character compare below orders the digits as numbers.
    if (a.size() != b.size()) return a.size() <=> b.size();
  }
  // For alphanumeric identifiers this is plain byte order, so "alpha" comes before "beta" and
  // uppercase before lowercase.
  return a.compare(b) <=> 0;
}

std::optional<config::SemanticVersion> read_version(std::string_view text) {
  // Only a lowercase 'v' is dropped; "V0.0.9" is passed on unchanged and refused by the parser.
  if (text.starts_with('v')) text.remove_prefix(1);
  auto version = config::parse_semantic_version(text);
  if (!version) {
    // The parser's own error text is logged, and the version counts as unreadable.
    logging::print(kUnreadableVersionLog, version.error());
    return std::nullopt;
  }
  return *version;
}

}  // namespace

std::strong_ordering compare_versions(const config::SemanticVersion& a, const config::SemanticVersion& b) {
  if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0)
    return order;
  // A release ranks above every pre-release of it.
  if (a.pre_release.empty() != b.pre_release.empty())
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  // Two empty pre-releases give empty lists and compare equal. "alpha" against "alpha.1" ties on
  // "alpha", and then the longer list wins.
  std::vector<std::string_view> a_ids = split_identifiers(a.pre_release);
  std::vector<std::string_view> b_ids = split_identifiers(b.pre_release);
  for (std::size_t i = 0; i < std::min(a_ids.size(), b_ids.size()); ++i) {
    if (auto order = compare_identifiers(a_ids[i], b_ids[i]); order != 0) return order;
  }
  return a_ids.size() <=> b_ids.size();
}

bool is_newer_version(std::string_view latest, std::string_view current) {
  auto latest_version = read_version(latest);
  auto current_version = read_version(current);
  // If either text fails to parse, the answer is false rather than an error.
  return latest_version && current_version &&
         compare_versions(*latest_version, *current_version) == std::strong_ordering::greater;
}

}  // namespace tallyvane::update
