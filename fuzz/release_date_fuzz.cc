// Release dates: what is accepted is a real date and time of day, written out
// again as RFC 3339 it reads as the same value, and its display text shows
// the same fields.
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/update/update_info.h"
#include "fuzz/check.h"
#include "platform/updater/release_date.h"

namespace {

using tallyvane::updater::ReleaseDate;

// Gregorian rule: years divisible by 4 are leap years except centuries, which are leap years only
// when divisible by 400, so 2000 is one and 1900 is not.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Indexes kDays by month - 1, so month must be 1 to 12; the month check just before each call
// ensures it. February gives 29 only in a leap year.
int days_in_month(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Writes every field at full width, with nine fraction digits even when the fraction is zero, so
// the parser must accept that form. Offset -19800 gives abs 19800, 19800 / 3600 = 5 and 19800 / 60
// % 60 = 30, so "-05:30".
std::string rfc3339(const ReleaseDate& date) {
  int offset = std::abs(date.utc_offset_seconds);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:09}{}{:02}:{:02}", date.year, date.month, date.day,
                     date.hour, date.minute, date.second, date.nanosecond, date.utc_offset_seconds < 0 ? '-' : '+',
                     offset / 3600, offset / 60 % 60);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto date = tallyvane::updater::parse_release_date(text);
  if (!date) return 0;
  FUZZ_CHECK(date->year >= 0 && date->year <= 9999);
  FUZZ_CHECK(date->month >= 1 && date->month <= 12);
  FUZZ_CHECK(date->day >= 1 && date->day <= days_in_month(date->year, date->month));
  FUZZ_CHECK(date->hour <= 23 && date->minute <= 59 && date->second <= 59 && date->nanosecond <= 999'999'999);
  // The offset must be whole minutes under a day, because rfc3339 and the display text below write
  // only hours and minutes of it.
  FUZZ_CHECK(std::abs(date->utc_offset_seconds) < 24 * 3600 && date->utc_offset_seconds % 60 == 0);
  FUZZ_CHECK(text.starts_with(fmt::format("{:04}-{:02}-{:02}", date->year, date->month, date->day)));

  // Round trip through the canonical form: every field, the nanoseconds and offset included, must
  // come back equal.
  auto again = tallyvane::updater::parse_release_date(rfc3339(*date));
  FUZZ_CHECK(again && *again == *date);

  std::string shown = tallyvane::update::release_date_text(*date);
  int offset = std::abs(date->utc_offset_seconds);
  // The hour is formatted without padding, so 7 shows as "7" while minutes and seconds keep two
  // digits.
  FUZZ_CHECK(shown.starts_with(fmt::format("{:04}-{:02}-{:02} {}:{:02}:{:02}.", date->year, date->month, date->day,
                                           date->hour, date->minute, date->second)));
  // The display offset carries a ":00" seconds part, so an offset of +28800 must end the text as "
  // +08:00:00".
  FUZZ_CHECK(shown.ends_with(
      fmt::format(" {}{:02}:{:02}:00", date->utc_offset_seconds < 0 ? '-' : '+', offset / 3600, offset / 60 % 60)));
  return 0;
}
