#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyvane::updater {

// A release's date and time of day as published, with its UTC offset; the
// fields are the local ones, not converted to UTC.
struct ReleaseDate {
  std::int32_t year = 0;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t nanosecond = 0;
  std::int32_t utc_offset_seconds = 0;

  friend bool operator==(const ReleaseDate&, const ReleaseDate&) = default;
};

// Reads an RFC 3339 date-time ("2024-03-05T18:30:00.5+08:00", "...Z").
// Anything else, or an impossible date or time, gives nothing.
std::optional<ReleaseDate> parse_release_date(std::string_view text);

}  // namespace tallyvane::updater
