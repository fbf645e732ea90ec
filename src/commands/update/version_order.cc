/*
 * Parses version text into three numbers plus pre-release identifiers, and ranks two versions by
 * precedence. parse_version splits off build metadata at the first '+', then the pre-release at
 * the first '-', then reads exactly three dot-separated numbers. compare_versions orders the
 * results, and is_newer_version combines both steps and logs any text it cannot read.
 */
#include "commands/update/version_order.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace tallyvane::update {

namespace {

constexpr std::string_view kUnreadableVersionLog = "[Update] Not a semantic version: {:?}\n";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_numeric(std::string_view text) { return !text.empty() && std::ranges::all_of(text, is_digit); }

// A numeric part: digits only, no leading zero, and within 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (!is_numeric(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    std::uint64_t digit = std::uint64_t(c - '0');
    // The check comes before the multiply, because value * 10 + digit fits only when value <= (max
    // - digit) / 10. For 18446744073709551616, the last digit 6 meets value 1844674407370955161,
    // which is above the limit 1844674407370955160, so the text is rejected.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::vector<std::string>> parse_identifiers(std::string_view text, bool numeric_needs_no_leading_zero) {
  std::vector<std::string> identifiers;
  while (true) {
    std::size_t dot = text.find('.');
    std::string_view identifier = text.substr(0, dot);
    // Empty identifiers are refused, so a trailing dot, a doubled dot, or nothing after '-' or '+'
    // fails.
    if (identifier.empty() || !std::ranges::all_of(identifier, is_identifier_char)) return std::nullopt;
    // Only pre-release identifiers forbid leading zeros; build metadata may hold 007.
    if (numeric_needs_no_leading_zero && is_numeric(identifier) && identifier.size() > 1 && identifier[0] == '0')
      return std::nullopt;
    identifiers.emplace_back(identifier);
    if (dot == std::string_view::npos) return identifiers;
    text.remove_prefix(dot + 1);
  }
}

// Numeric identifiers rank below alphanumeric ones and compare as numbers;
// without leading zeros a longer number is the larger one.
std::strong_ordering compare_identifiers(const std::string& a, const std::string& b) {
  bool a_numeric = is_numeric(a);
  bool b_numeric = is_numeric(b);
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  // Numbers of equal length compare correctly as text, so the compare below serves both kinds; 9
  // against 10 is settled here by length.
  if (a_numeric && a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  // At most one leading 'v' is dropped, so v1.2.3 parses.
  if (text.starts_with('v')) text.remove_prefix(1);
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    if (!parse_identifiers(text.substr(plus + 1), false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  Version version;
  std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    auto pre_release = parse_identifiers(text.substr(dash + 1), true);
    if (!pre_release) return std::nullopt;
    version.pre_release = std::move(*pre_release);
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t dot = i < 2 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    auto number = parse_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    *parts[i] = *number;
    text.remove_prefix(i < 2 ? dot + 1 : dot);
  }
  return version;
}

std::strong_ordering compare_versions(const Version& a, const Version& b) {
  if (auto order = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); order != 0)
    return order;
  // A release ranks above every pre-release of it.
  if (a.pre_release.empty() != b.pre_release.empty())
    return a.pre_release.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  std::size_t common = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto order = compare_identifiers(a.pre_release[i], b.pre_release[i]); order != 0) return order;
  }
  // When one identifier list is a prefix of the other, the longer list ranks higher: rc.1 is above
  // rc.
  return a.pre_release.size() <=> b.pre_release.size();
}

bool is_newer_version(std::string_view latest, std::string_view current) {
  auto latest_version = parse_version(latest);
  auto current_version = parse_version(current);
  if (!latest_version) fmt::print(stderr, kUnreadableVersionLog, latest);
  if (!current_version) fmt::print(stderr, kUnreadableVersionLog, current);
  // Both texts are logged before this return, so two unreadable texts give two log lines.
  if (!latest_version || !current_version) return false;
  return compare_versions(*latest_version, *current_version) == std::strong_ordering::greater;
}

}  // namespace tallyvane::update
