/*
 * Tests parse_release_date on texts it must accept, compared field by field through the defaulted
 * equality. It also tests a list of texts it must refuse.
 */
#include "platform/updater/release_date.h"

#include <gtest/gtest.h>

namespace tallyvane::updater {
namespace {

TEST(ReleaseDateTest, ReadsDateTimesWithTheirOffset) {
  struct Case {
    const char* text;
    ReleaseDate date;
  };
  // Fields left out keep ReleaseDate's defaults, so zero seconds, no fraction and UTC need no
  // entry. The lowercase 't' and 'z' and the space separator cover the other allowed characters.
  const Case cases[] = {
      {"2024-03-05T07:08:09Z", {.year = 2024, .month = 3, .day = 5, .hour = 7, .minute = 8, .second = 9}},
      {"2024-03-05T18:30:00+08:00",
       {.year = 2024, .month = 3, .day = 5, .hour = 18, .minute = 30, .utc_offset_seconds = 8 * 3600}},
      {"2024-03-05t18:30:00.5-05:30",
       {.year = 2024,
        .month = 3,
        .day = 5,
        .hour = 18,
        .minute = 30,
        .nanosecond = 500000000,
        .utc_offset_seconds = -(5 * 3600 + 30 * 60)}},
      {"2024-02-29 00:00:00.1234567891z", {.year = 2024, .month = 2, .day = 29, .nanosecond = 123456789}},
  };
  for (const Case& c : cases) {
    auto date = parse_release_date(c.text);
    ASSERT_TRUE(date.has_value()) << c.text;
    EXPECT_EQ(*date, c.date) << c.text;
  }
}

TEST(ReleaseDateTest, RefusesWhatIsNoDateTime) {
  // Each text breaks one rule: a missing time, offset or seconds, impossible calendar dates,
  // out-of-range fields, a bare dot, an offset without a colon or past 23 hours, a trailing space,
  // a two-digit year, and free text.
  for (const char* text : {"", "2024-03-05", "2024-03-05T07:08:09", "2024-03-05T07:08Z", "2023-02-29T00:00:00Z",
                           "2024-13-01T00:00:00Z", "2024-04-31T00:00:00Z", "2024-03-05T24:00:00Z",
                           "2024-03-05T07:60:00Z", "2024-03-05T07:08:09.Z", "2024-03-05T07:08:09+0800",
                           "2024-03-05T07:08:09+24:00", "2024-03-05T07:08:09Z ", "24-03-05T07:08:09Z", "March 5, 2024"})
    EXPECT_FALSE(parse_release_date(text).has_value()) << text;
}

}  // namespace
}  // namespace tallyvane::updater
