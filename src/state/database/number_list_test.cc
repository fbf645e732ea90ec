/*
 * Table-driven check of parse_number_list: each input, whether absent or present, must give the
 * listed numbers. Every malformed, signed, fractional, exponent, out-of-range, non-array or
 * non-JSON-space input must give an empty list rather than a partial one.
 */
#include "state/database/number_list.h"

#include <gtest/gtest.h>

namespace tallyvane::database {
namespace {

TEST(NumberList, ParsesOneArrayOfU32OrGivesAnEmptyList) {
  const struct {
    std::optional<std::string_view> text;
    NumberList expected;
  } cases[] = {
      {"[3,15,22]", {3, 15, 22}},
      {" [ 3 ,\t15\n,\r22 ] ", {3, 15, 22}},
      {"[]", {}},
      {"[ ]", {}},
      {"[0,4294967295]", {0, 4294967295u}},
      {std::nullopt, {}},
      {"", {}},
      {"3,15,22", {}},
      {"[3,15,22]x", {}},
      {"[3,15,22] ]", {}},
      {"[1,-2]", {}},
      {"[-0]", {}},
      {"[1.5]", {}},
      {"[1.0]", {}},
      {"[1e2]", {}},
      {"[4294967296]", {}},
      {"[99999999999999999999999]", {}},
      {"[01]", {}},
      {"[1,]", {}},
      {"[,1]", {}},
      {"[1 2]", {}},
      {"[\"1\"]", {}},
      {"[null]", {}},
      {"[true]", {}},
      {"[[1]]", {}},
      {"{}", {}},
      {"[1", {}},
      {"[\v1]", {}},
      {"\xa0[1]", {}},
  };
  for (const auto& c : cases) {
    // The message prints the input text, or "(absent)" for nullopt, so a failing case can be
    // identified.
    EXPECT_EQ(parse_number_list(c.text), c.expected) << (c.text ? std::string(*c.text) : "(absent)");
  }
}

}  // namespace
}  // namespace tallyvane::database
