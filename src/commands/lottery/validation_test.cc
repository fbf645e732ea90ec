/*
 * Drives both validators through tables of inputs and their expected first error. An empty
 * expected text means the input passes. Each case runs through the real game list.
 */
#include "commands/lottery/validation.h"

#include <gtest/gtest.h>

#include <string>

namespace tallyvane::lottery {
namespace {

// Builds long inputs by repeating a byte or multi-byte piece, so a limit in bytes can be reached
// with characters of several byte widths.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(ValidateLotteryType, StopsAtTheFirstBrokenRule) {
  // 33 copies of this 3-byte character make 99 bytes, so only the game lookup rejects it.
  const std::string cjk33 = repeat("双", 33);
  // The cases cover every accepted code, each length limit, and characters that pass the character
  // test but name no game, such as white space, "_" and "-".
  const struct {
    std::string type;
    std::string expected;  // "" when the code passes
  } cases[] = {
      {"ssq", ""},
      {"dlt", ""},
      {"fc3d", ""},
      {"p3", ""},
      {"p5", ""},
      {"qxc", ""},
      {"kl8", ""},
      {"", "Lottery type cannot be empty"},
      {repeat("双", 34), "Lottery type is too long"},
      {repeat("a", 101), "Lottery type is too long"},
      {repeat(";", 101), "Lottery type is too long"},
      {cjk33, "Invalid lottery type: " + cjk33},
      {repeat("a", 100), "Invalid lottery type: " + repeat("a", 100)},
      {"ssq ", "Invalid lottery type: ssq "},
      {"SSQ", "Invalid lottery type: SSQ"},
      {"s;q", "Lottery type contains invalid characters"},
      {"ssq'--", "Lottery type contains invalid characters"},
      {"p3.db", "Lottery type contains invalid characters"},
      {"😀", "Lottery type contains invalid characters"},
      {"kl8\u3000\u00a0\u2028\t_-", "Invalid lottery type: kl8\u3000\u00a0\u2028\t_-"},
      {"Ⅻ½٣", "Invalid lottery type: Ⅻ½٣"},  // Nl, No and Nd
      {std::string("ss\0q", 4), "Lottery type contains invalid characters"},
      {"ss\xffq", "Lottery type contains invalid characters"},
  };
  for (const auto& c : cases) {
    auto result = validate_lottery_type(c.type);
    EXPECT_EQ(result.has_value() ? "" : result.error(), c.expected) << c.type;
  }
}

// Compares pointers, so each code must resolve to its own entry in games() and not to a copy.
TEST(ValidateLotteryType, AnAdmittedCodeIsItsGame) {
  for (const database::Game& game : database::games()) {
    auto result = validate_lottery_type(game.code);
    ASSERT_TRUE(result.has_value()) << game.code;
    EXPECT_EQ(*result, &game);
  }
}

// Where several rules are broken at once, the expected text shows that the page size is judged
// before the page number.
TEST(ValidatePagination, BoundsSizeThenPage) {
  const struct {
    std::uint64_t page, page_size;
    const char* expected;
  } cases[] = {
      {0, 1, ""},
      {100000, 1000, ""},
      {1, 0, "Page size cannot be zero"},
      {100001, 0, "Page size cannot be zero"},
      {1, 1001, "Page size cannot exceed 1000"},
      {100001, 1001, "Page size cannot exceed 1000"},
      {100001, 20, "Page number cannot exceed 100000"},
      {UINT64_MAX, 20, "Page number cannot exceed 100000"},
  };
  for (const auto& c : cases) {
    auto result = validate_pagination(c.page, c.page_size);
    EXPECT_EQ(result.has_value() ? "" : result.error(), c.expected) << c.page << "/" << c.page_size;
  }
}

}  // namespace
}  // namespace tallyvane::lottery
