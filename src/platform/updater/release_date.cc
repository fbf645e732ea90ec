/*
 * Parses an RFC 3339 date-time with a cursor. Each helper reads from the front of a string_view
 * passed by reference and advances it only on success. parse_release_date therefore reads the
 * fields strictly left to right and stops at the first mismatch. Calendar limits are checked as
 * each field is read, and the whole text must be used up.
 */
#include "platform/updater/release_date.h"

namespace tallyvane::updater {

namespace {

// Reads exactly `digits` decimal digits from the front of `text`.
std::optional<int> take_number(std::string_view& text, std::size_t digits) {
  // Text that is too short fails before any digit is read, and the cursor is left unchanged on
  // every failure.
  if (text.size() < digits) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    char c = text[i];
    // Signs and spaces are refused, so "+5" never reads as a number.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  text.remove_prefix(digits);
  return value;
}

// Takes one character if it is any of `allowed`; an empty text never matches.
bool take_char(std::string_view& text, std::string_view allowed) {
  if (text.empty() || allowed.find(text[0]) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian rule: 2024 and 2000 are leap years, 1900 and 2023 are not. So days_in_month(2023, 2)
  // is 28, and the test refuses 2023-02-29.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // `month` indexes kDays, so it must be 1..12; the caller checks that range before this is
  // called.
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<ReleaseDate> parse_release_date(std::string_view text) {
  auto year = take_number(text, 4);
  if (!year || !take_char(text, "-")) return std::nullopt;
  auto month = take_number(text, 2);
  if (!month || *month < 1 || *month > 12 || !take_char(text, "-")) return std::nullopt;
  auto day = take_number(text, 2);
  // The date and time may be separated by 'T', 't' or a space.
  if (!day || *day < 1 || *day > days_in_month(*year, *month) || !take_char(text, "Tt ")) return std::nullopt;
  auto hour = take_number(text, 2);
  if (!hour || *hour > 23 || !take_char(text, ":")) return std::nullopt;
  auto minute = take_number(text, 2);
  if (!minute || *minute > 59 || !take_char(text, ":")) return std::nullopt;
  auto second = take_number(text, 2);
  // Seconds stop at 59, so a leap second of 60 is refused.
  if (!second || *second > 59) return std::nullopt;

  std::uint32_t nanosecond = 0;
  if (take_char(text, ".")) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    // A dot must be followed by at least one digit, so "09.Z" is refused.
    if (digits == 0) return std::nullopt;
    // Digits beyond nanoseconds are dropped.
    for (std::size_t i = 0; i < 9; ++i) nanosecond = nanosecond * 10 + (i < digits ? text[i] - '0' : 0);
    text.remove_prefix(digits);
  }

  std::int32_t offset = 0;
  // Without Z, the offset must be a sign, two hour digits, a colon and two minute digits; "+0800"
  // fails at the colon.
  if (!take_char(text, "Zz")) {
    if (text.empty()) return std::nullopt;
    // The sign is looked at before take_char consumes it. Anything but '-' counts as +, and
    // take_char then refuses characters that are neither.
    int sign = text[0] == '-' ? -1 : 1;
    if (!take_char(text, "+-")) return std::nullopt;
    auto offset_hours = take_number(text, 2);
    if (!offset_hours || *offset_hours > 23 || !take_char(text, ":")) return std::nullopt;
    auto offset_minutes = take_number(text, 2);
    if (!offset_minutes || *offset_minutes > 59) return std::nullopt;
    // For example, -05:30 gives -(5 * 3600 + 30 * 60) = -19800 seconds.
    offset = sign * (*offset_hours * 3600 + *offset_minutes * 60);
  }
  // Any trailing text, even one space, refuses the whole date.
  if (!text.empty()) return std::nullopt;

  return ReleaseDate{.year = *year,
                     .month = std::uint8_t(*month),
                     .day = std::uint8_t(*day),
                     .hour = std::uint8_t(*hour),
                     .minute = std::uint8_t(*minute),
                     .second = std::uint8_t(*second),
                     .nanosecond = nanosecond,
                     .utc_offset_seconds = offset};
}

}  // namespace tallyvane::updater
