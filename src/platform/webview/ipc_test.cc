/*
 * Checks `accept_ipc_message` against a table of message texts, pages and windows, checks that
 * arguments arrive exactly as sent, and checks that tokens are fresh and embedded in the bridge
 * script.
 */
#include "platform/webview/ipc.h"

#include <gtest/gtest.h>

namespace tallyvane::webview {
namespace {

constexpr std::string_view kOrigin = "tallyvane://localhost";
// Has the shape `new_ipc_token` produces: 32 hex characters.
constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kPage = "tallyvane://localhost/index.html";

TEST(Ipc, AcceptsOnlyWellFormedMessagesOfTheOwnPage) {
  struct Case {
    const char* text;
    std::string_view page;
    std::string_view window;
    // A null error means the case must be accepted.
    const char* error;  // nullptr when accepted
  };
  // The refusal text formatted with the channel's window label, shared by sender and token
  // refusals.
  const char* refused = "IPC message refused: only the application's own page in window main may send commands";
  // Covers a foreign origin, a hostless page, another window, a wrong token, a missing token, a
  // missing cmd, a null cmd and a numeric cmd, a non-object and truncated JSON; an empty cmd is
  // accepted.
  const Case cases[] = {
      {R"({"token":"0123456789abcdef0123456789abcdef","cmd":"get_lottery_types","args":{}})", kPage, "main", nullptr},
      {R"({"token":"0123456789abcdef0123456789abcdef","cmd":"x"})", kPage, "main", nullptr},
      {R"({"token":"0123456789abcdef0123456789abcdef","cmd":"x","args":{}})", "https://evil.example/", "main", refused},
      {R"({"token":"0123456789abcdef0123456789abcdef","cmd":"x","args":{}})", "about:blank", "main", refused},
      {R"({"token":"0123456789abcdef0123456789abcdef","cmd":"x","args":{}})", kPage, "other", refused},
      {R"({"token":"ffff","cmd":"x","args":{}})", kPage, "main", refused},
      {R"({"cmd":"x","args":{}})", kPage, "main", refused},
      {R"({"token":"0123456789abcdef0123456789abcdef","args":{}})", kPage, "main",
       "Malformed IPC message: no command name"},
      {R"({"token":"0123456789abcdef0123456789abcdef","cmd":""})", kPage, "main", nullptr},
      {R"({"token":"0123456789abcdef0123456789abcdef","cmd":null})", kPage, "main",
       "Malformed IPC message: no command name"},
      {R"({"token":"0123456789abcdef0123456789abcdef","cmd":7})", kPage, "main",
       "Malformed IPC message: no command name"},
      {R"(["x"])", kPage, "main", "Malformed IPC message: not a JSON object"},
      {R"({"cmd":)", kPage, "main", "Malformed IPC message: not a JSON object"},
  };
  for (const auto& c : cases) {
    // The sender is built from each case's page and window, against the fixed origin and token.
    auto request = accept_ipc_message(c.text, kToken, {.page_uri = c.page, .window_label = c.window}, kOrigin);
    if (c.error) {
      ASSERT_FALSE(request.has_value()) << c.text;
      EXPECT_EQ(request.error(), c.error) << c.text;
    } else {
      // The streamed error is only evaluated when the assertion fails, that is when the result
      // holds an error.
      ASSERT_TRUE(request.has_value()) << c.text << ": " << request.error();
    }
  }
}

TEST(Ipc, KeepsTheArgumentsAsSent) {
  // An array argument stays an array; it is not wrapped or replaced by an object.
  auto with_array = accept_ipc_message(R"({"token":"0123456789abcdef0123456789abcdef","cmd":"c","args":[1]})", kToken,
                                       {.page_uri = kPage, .window_label = "main"}, kOrigin);
  ASSERT_TRUE(with_array.has_value());
  EXPECT_EQ(with_array->cmd, "c");
  EXPECT_EQ(with_array->args, nlohmann::json::array({1}));
  auto without = accept_ipc_message(R"({"token":"0123456789abcdef0123456789abcdef","cmd":"c"})", kToken,
                                    {.page_uri = kPage, .window_label = "main"}, kOrigin);
  // A message without `args` yields an empty object.
  EXPECT_EQ(without->args, nlohmann::json::object());
}

TEST(Ipc, TokensAreFreshAndTheBridgeCarriesThem) {
  auto token = new_ipc_token();
  // 16 random bytes at two hex digits each.
  EXPECT_EQ(token.size(), 32u);
  // Two calls give different tokens.
  EXPECT_NE(token, new_ipc_token());
  auto script = ipc_bridge_script(token);
  // The token appears as a quoted JSON string literal.
  EXPECT_NE(script.find("\"" + token + "\""), std::string::npos);
  // The handler name appears as a quoted index.
  EXPECT_NE(script.find("[\"tallyvaneIpc\"]"), std::string::npos);
  // No '@' left means every marker was replaced.
  EXPECT_EQ(script.find('@'), std::string::npos);
}

}  // namespace
}  // namespace tallyvane::webview
