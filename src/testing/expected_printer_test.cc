/*
 * Checks the std::expected printer through PrintToString, on a command's app::Reply and on plain
 * expected types with void, number and unprintable parts.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/app/call.h"

namespace tallyvane::test_support {
namespace {

struct Code {
  int value;
};

TEST(ExpectedPrinter, ShowsTheValueOrTheMessageText) {
  EXPECT_EQ(::testing::PrintToString(app::Reply("true")), "(value \"true\")");
  EXPECT_EQ(::testing::PrintToString(app::Reply(std::unexpected("Failed to open database: locked"))),
            "(error \"Failed to open database: locked\")");
  // A number prints bare, without the quotes a string gets.
  EXPECT_EQ(::testing::PrintToString(std::expected<unsigned long, std::string>(42)), "(value 42)");
  // A void value prints no space and no payload.
  EXPECT_EQ(::testing::PrintToString(std::expected<void, std::string>()), "(value)");
  // What GoogleTest cannot print itself stays a dump of its bytes.
  EXPECT_EQ(::testing::PrintToString(std::expected<int, Code>(std::unexpected(Code{1}))),
            "(error 4-byte object <01-00 00-00>)");
}

}  // namespace
}  // namespace tallyvane::test_support
