#include "state/database/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tallyvane::database {
namespace {

TEST(Utf8, AcceptsWellFormedAndRefusesIllFormedSequences) {
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"2024001", true},
      {"快乐8", true},
      {"\xF0\x9F\x8E\xB2 dice", true},
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE5\x8F", false},          // cut short
      {"\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

// ASCII is checked a word at a time: a stray byte must be seen wherever it
// sits, in texts shorter and longer than a word.
TEST(Utf8, FindsAStrayByteAtEveryPosition) {
  for (std::size_t length = 1; length <= 20; ++length) {
    EXPECT_TRUE(is_valid_utf8(std::string(length, 'a'))) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (char stray : {'\x80', '\xBF', '\xFF'}) {
        std::string text(length, 'a');
        text[at] = stray;
        EXPECT_FALSE(is_valid_utf8(text)) << "length " << length << ", at " << at;
      }
    }
  }
}

TEST(Utf8, ReplacesInvalidUtf8) {
  EXPECT_EQ(utf8_lossy("/opt/\xE5\x8F\x8C/\xFF"), "/opt/\xE5\x8F\x8C/\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tallyvane::database
