/*
 * Checks the exact JSON text of both update answers and the release date layout. This covers
 * padding, fraction trimming, signed offsets and years outside four digits.
 */
#include "commands/update/update_info.h"

#include <gtest/gtest.h>

namespace tallyvane::update {
namespace {

using updater::ReleaseDate;

TEST(UpdateInfoTest, WritesEveryKeyInOrder) {
  // A default record still writes every key, with null for each absent value.
  EXPECT_EQ(serialize_manual_update_info({}),
            R"({"available":false,"version":null,"body":null,"date":null,"url":null})");
  // The quotes and the newline come out escaped, while the non-ASCII character stays raw UTF-8.
  EXPECT_EQ(serialize_manual_update_info({.available = true,
                                          .version = "0.0.9",
                                          .body = "Fixes \"quotes\"\n和",
                                          .date = "whenever",
                                          .url = "https://u.example/dl/setup.exe"}),
            R"({"available":true,"version":"0.0.9","body":"Fixes \"quotes\"\n和","date":"whenever",)"
            R"("url":"https://u.example/dl/setup.exe"})");
  EXPECT_EQ(serialize_update_info({}), R"({"available":false,"version":null,"body":null,"date":null})");
  // An explicit nullopt writes null, while the empty body in the next case writes an empty string.
  EXPECT_EQ(serialize_update_info({.available = true, .version = "0.0.9", .body = std::nullopt, .date = std::nullopt}),
            R"({"available":true,"version":"0.0.9","body":null,"date":null})");
  // Only hour, minute and offset are set, so the other date fields stay zero; they show as 00
  // seconds and a fraction of 0.
  EXPECT_EQ(serialize_update_info(
                {.available = true,
                 .version = "0.0.9",
                 .body = "",
                 .date = release_date_text(
                     {.year = 2024, .month = 3, .day = 5, .hour = 18, .minute = 30, .utc_offset_seconds = 8 * 3600})}),
            R"({"available":true,"version":"0.0.9","body":"","date":"2024-03-05 18:30:00.0 +08:00:00"})");
}

TEST(UpdateInfoTest, ReleaseDateText) {
  struct Case {
    ReleaseDate date;
    const char* text;
  };
  // Each case sets only some fields and the rest are zero, so an unset offset prints as +00:00:00.
  const Case cases[] = {
      {{.year = 2024, .month = 3, .day = 5, .hour = 7, .minute = 8, .second = 9}, "2024-03-05 7:08:09.0 +00:00:00"},
      {{.year = 2024, .month = 3, .day = 5, .hour = 18, .minute = 30, .utc_offset_seconds = 8 * 3600},
       "2024-03-05 18:30:00.0 +08:00:00"},
      {{.year = 2024, .month = 12, .day = 31, .hour = 0, .nanosecond = 500000000}, "2024-12-31 0:00:00.5 +00:00:00"},
      {{.year = 2024, .month = 1, .day = 1, .nanosecond = 123000000}, "2024-01-01 0:00:00.123 +00:00:00"},
      {{.year = 2024, .month = 1, .day = 1, .nanosecond = 1}, "2024-01-01 0:00:00.000000001 +00:00:00"},
      {{.year = 2024, .month = 1, .day = 1, .utc_offset_seconds = -(5 * 3600 + 30 * 60 + 15)},
       "2024-01-01 0:00:00.0 -05:30:15"},
      {{.year = 33, .month = 1, .day = 1}, "0033-01-01 0:00:00.0 +00:00:00"},
      {{.year = 12345, .month = 1, .day = 1}, "+12345-01-01 0:00:00.0 +00:00:00"},
      {{.year = -44, .month = 3, .day = 15}, "-0044-03-15 0:00:00.0 +00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(release_date_text(c.date), c.text);
}

}  // namespace
}  // namespace tallyvane::update
