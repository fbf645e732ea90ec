/*
 * Checks splitting and trimming against each range of the White_Space set, against code points
 * that look blank but are not in it, and against the line rules of split_lines.
 */
#include "commands/data_update/text_fields.h"

#include <gtest/gtest.h>

namespace tallyvane::data_update {
namespace {

using Fields = std::vector<std::string_view>;

TEST(TextFields, SplitsOnEveryWhiteSpaceCharacter) {
  const std::string_view separators[] = {
      "\t",           "\n",           "\v", "\f", "\r", " ",
      "\xC2\x85",                      // U+0085
      "\xC2\xA0",                      // U+00A0
      "\xE1\x9A\x80",                  // U+1680
      "\xE2\x80\x80", "\xE2\x80\x8A",  // U+2000, U+200A
      "\xE2\x80\xA8", "\xE2\x80\xA9",  // U+2028, U+2029
      "\xE2\x80\xAF", "\xE2\x81\x9F",  // U+202F, U+205F
      "\xE3\x80\x80",                  // U+3000
  };
  for (std::string_view separator : separators) {
    // Each separator S builds "SaSSbS": the doubled separator must not produce an empty field, and
    // trimming must remove exactly one S from each end.
    std::string text =
        std::string(separator) + "a" + std::string(separator) + std::string(separator) + "b" + std::string(separator);
    EXPECT_EQ(split_fields(text), (Fields{"a", "b"})) << text;
    EXPECT_EQ(trim_white_space(text), text.substr(separator.size(), text.size() - 2 * separator.size()));
  }
  // Not white space: zero-width space, byte-order mark, an invalid byte.
  for (std::string_view joined : {"a\xE2\x80\x8B"
                                  "b",
                                  "a\xEF\xBB\xBF"
                                  "b",
                                  "a\xFF"
                                  "b"}) {
    // None of these is white space, so the whole string stays one field; 0xFF decodes as an error
    // value.
    EXPECT_EQ(split_fields(joined), Fields{joined});
  }
  EXPECT_EQ(split_fields(" \t "), Fields{});
  // The ASCII spaces at the ends skip the fast path, and U+3000 is white space too, so the result
  // is empty.
  EXPECT_EQ(trim_white_space(" \xE3\x80\x80 "), "");
}

TEST(TextFields, SplitsLinesAtLineFeeds) {
  const std::pair<std::string_view, Fields> cases[] = {
      {"a\nb", {"a", "b"}}, {"a\r\nb\r\n", {"a", "b"}}, {"a\rb\r", {"a\rb\r"}}, {"\n\n", {"", ""}}, {"", {}},
      {"a\r\r\n", {"a\r"}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(split_lines(text), lines) << text;
}

}  // namespace
}  // namespace tallyvane::data_update
