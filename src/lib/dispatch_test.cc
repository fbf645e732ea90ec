/*
 * Tests the argument readers on their own, then command dispatch through a real application. That
 * application is built with setup_app and with dispatch_command as its invoke handler. The reader
 * tests compare exact rejection texts for both parsed and code-built JSON. The dispatch tests send
 * one call at a time through call_and_wait. They check that unknown names come back verbatim and
 * that the first unreadable argument decides the error.
 */
#include "lib/dispatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "lib/arguments.h"
#include "lib/startup.h"
#include "platform/app/application.h"
#include "platform/app/testing/call_and_wait.h"

namespace tallyvane::lib {
namespace {

using nlohmann::json;

struct DecodeCase {
  const char* args;
  const char* expected;  // the rejection text, or "" when `page` decodes
};

TEST(Arguments, U64DecodingFollowsTheReaderRules) {
  // 18446744073709551615 is the largest u64 and reads as unsigned, while one more reads as
  // floating point and becomes a type error. 1e3 and -0.0 also parse as floats, so whole values
  // are still refused by type.
  const DecodeCase cases[] = {
      {R"({"page": 3})", ""},
      {R"({"page": 18446744073709551615})", ""},
      {R"({"page": "3"})",
       "invalid args `page` for command `get_lottery_records`: invalid type: string \"3\", expected u64"},
      {R"({"page": -1})",
       "invalid args `page` for command `get_lottery_records`: invalid value: integer `-1`, expected u64"},
      {R"({"page": -0})",
       "invalid args `page` for command `get_lottery_records`: invalid value: integer `-0`, expected u64"},
      {R"({"page": 0})", ""},
      {R"({"page": -0.0})",
       "invalid args `page` for command `get_lottery_records`: invalid type: floating point `-0.0`, expected u64"},
      {R"({"page": 1.5})",
       "invalid args `page` for command `get_lottery_records`: invalid type: floating point `1.5`, expected u64"},
      {R"({"page": 1e3})",
       "invalid args `page` for command `get_lottery_records`: invalid type: floating point `1000.0`, expected u64"},
      {R"({"page": null})", "invalid args `page` for command `get_lottery_records`: invalid type: null, expected u64"},
      {R"({"page": true})",
       "invalid args `page` for command `get_lottery_records`: invalid type: boolean `true`, expected u64"},
      {R"({"page": 18446744073709551616})",
       "invalid args `page` for command `get_lottery_records`: invalid type: floating point `1.8446744073709552e+19`, "
       "expected u64"},
      {R"({})",
       "invalid args `page` for command `get_lottery_records`: command get_lottery_records missing required key page"},
      {R"([1, 2])",
       "invalid args `page` for command `get_lottery_records`: command get_lottery_records missing required key page"},
  };
  for (const auto& c : cases) {
    auto decoded = u64_argument(json::parse(c.args), "get_lottery_records", "page");
    // An empty expected text means decoding must succeed; the decoded value itself is not compared
    // here.
    if (*c.expected == '\0') {
      EXPECT_TRUE(decoded.has_value()) << c.args;
    } else {
      ASSERT_FALSE(decoded.has_value()) << c.args;
      EXPECT_EQ(decoded.error(), c.expected) << c.args;
    }
  }
}

TEST(Arguments, U64TakesANonNegativeSignedValue) {
  // Values built in code rather than parsed from text are stored signed. A
  // signed zero is what "-0" reads as, so a zero built in code is unsigned.
  EXPECT_EQ(u64_argument(json{{"page", 7}}, "get_lottery_records", "page").value(), 7u);
  // The zero is made unsigned with 0u; a plain int zero would be stored signed and refused as
  // `-0`.
  EXPECT_EQ(u64_argument(json{{"page", 0u}}, "get_lottery_records", "page").value(), 0u);
  EXPECT_EQ(u64_argument(json{{"page", -7}}, "get_lottery_records", "page").error(),
            "invalid args `page` for command `get_lottery_records`: invalid value: integer `-7`, expected u64");
}

TEST(Arguments, TextAndBooleanTakeOnlyTheirOwnJsonType) {
  // No conversion between JSON types: the integer 5 is not a string and the integer 0 is not a
  // boolean.
  EXPECT_EQ(text_argument(json::parse(R"({"url": "x"})"), "download_update", "url").value(), "x");
  EXPECT_EQ(text_argument(json::parse(R"({"url": 5})"), "download_update", "url").error(),
            "invalid args `url` for command `download_update`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(bool_argument(json::parse(R"({"sortDesc": false})"), "get_lottery_records", "sortDesc").value(), false);
  EXPECT_EQ(bool_argument(json::parse(R"({"sortDesc": 0})"), "get_lottery_records", "sortDesc").error(),
            "invalid args `sortDesc` for command `get_lottery_records`: invalid type: integer `0`, expected a boolean");
}

// Runs one call through a real application and waits for its answer.
class DispatchCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    app::Builder builder;
    builder.setup(setup_app).invoke_handler(dispatch_command);
    // The app context comes from an empty input, the same way the permission tests build theirs.
    application_ = std::move(*builder.build(config::build_app_context({})));
    // A failed setup stops the test here, before any call is sent.
    ASSERT_TRUE(application_->run_setup().has_value());
  }

  app::Reply call(std::string name, json args) {
    app::Reply reply = app::call_and_wait(*application_, std::move(name), std::move(args));
    // A reply of "no answer in time" fails the test, yet it is still returned so the caller's own
    // check also runs.
    EXPECT_NE(reply, app::Reply(std::unexpected(std::string("no answer in time"))));
    return reply;
  }

  std::unique_ptr<app::Application> application_;
};

TEST_F(DispatchCalls, UnknownNamesAreRejectedAsSent) {
  // dispatch_command returns false for all of these, and the rejection echoes the name unchanged.
  // A trailing space therefore yields two spaces, and the embedded NUL survives: 18 bytes in, 36
  // bytes out.
  const std::pair<std::string, std::string> cases[] = {
      {"Get_lottery_types", "Command Get_lottery_types not found"},
      {"get_lottery_types ", "Command get_lottery_types  not found"},
      {"get_lottery_type", "Command get_lottery_type not found"},
      {"check_updat", "Command check_updat not found"},
      {"", "Command  not found"},
      {std::string("get_lottery_types\0", 18), std::string("Command get_lottery_types\0 not found", 36)},
  };
  for (const auto& [name, message] : cases) EXPECT_EQ(call(name, json::object()).error(), message) << name;
}

// The reported key shows the reading order. lotteryType is named even when page and sortDesc are
// present. With lotteryType given, the string "1" for page is the first bad value. A plain string
// as arguments has no keys at all.
TEST_F(DispatchCalls, TheFirstUnreadableArgumentRejectsTheCall) {
  EXPECT_EQ(call("get_lottery_records", json::object()).error(),
            "invalid args `lotteryType` for command `get_lottery_records`: command get_lottery_records missing "
            "required key lotteryType");
  EXPECT_EQ(call("get_lottery_records", json{{"page", 1}, {"sortDesc", true}}).error(),
            "invalid args `lotteryType` for command `get_lottery_records`: command get_lottery_records missing "
            "required key lotteryType");
  EXPECT_EQ(call("get_lottery_records", json{{"lotteryType", "ssq"}, {"page", "1"}}).error(),
            "invalid args `page` for command `get_lottery_records`: invalid type: string \"1\", expected u64");
  EXPECT_EQ(call("get_lottery_records", "not an object").error(),
            "invalid args `lotteryType` for command `get_lottery_records`: command get_lottery_records missing "
            "required key lotteryType");
  // installerPath is install_update's only input, so an empty object names it.
  EXPECT_EQ(call("install_update", json::object()).error(),
            "invalid args `installerPath` for command `install_update`: command install_update missing required key "
            "installerPath");
}

}  // namespace
}  // namespace tallyvane::lib
