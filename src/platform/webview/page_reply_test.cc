#include "platform/webview/page_reply.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/webview/ipc.h"

namespace tallyvane::webview {
namespace {

using nlohmann::json;

// Reads the value through bytes, keeping NULs that a C string would cut off.
std::string bytes_of(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data, size);
  g_bytes_unref(bytes);
  return text;
}

// The bridge script in JavaScriptCore, the engine of the web view, with a
// message handler that answers every message with the value set last.
class Bridge {
 public:
  // Defines `window` and a stub message handler before the bridge runs; without the handler the
  // bridge would return early and define nothing.
  Bridge() : context_(jsc_context_new()) {
    evaluate(
        "var window = globalThis; var sent = []; var nextReply;"
        "window.webkit = { messageHandlers: { tallyvaneIpc: { postMessage: function (message) {"
        "  sent.push(message); return Promise.resolve(nextReply); } } } };");
    // The stub handler ignores the token, so any text works here.
    evaluate(ipc_bridge_script("token"));
  }
  ~Bridge() { g_object_unref(context_); }
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // What the page's promise of one call settles with: {"ok": value} or
  // {"err": text}.
  json settle(const app::Reply& answer) {
    JSCValue* reply = page_reply_value(context_, answer);
    // The stub's `postMessage` resolves with this global, so the next `invoke` receives it as the
    // host's reply.
    jsc_context_set_value(context_, "nextReply", reply);
    g_object_unref(reply);
    // The promise jobs run when the evaluation ends.
    evaluate(
        "var outcome = 'unsettled';"
        "hostIpcObject.invoke('c').then(function (value) { outcome = { ok: value }; },"
        "                               function (error) { outcome = { err: error }; });");
    // If the promise never settled, this parses to the string "unsettled" and fails the
    // comparison.
    return json::parse(evaluate("JSON.stringify(outcome)"));
  }

  // A script exception becomes a test failure and is cleared, so later evaluations still run.
  std::string evaluate(const std::string& code) {
    // The explicit length lets the code contain NUL bytes.
    JSCValue* result = jsc_context_evaluate(context_, code.data(), static_cast<gssize>(code.size()));
    if (JSCException* exception = jsc_context_get_exception(context_)) {
      ADD_FAILURE() << jsc_exception_get_message(exception);
      jsc_context_clear_exception(context_);
    }
    std::string text = bytes_of(result);
    g_object_unref(result);
    return text;
  }

 private:
  JSCContext* context_;
};

TEST(PageReply, TextsReachThePageWholeNulBytesIncluded) {
  using namespace std::string_literals;
  // Error texts with an inner NUL, only a NUL, empty and non-ASCII; a result with an escaped NUL;
  // non-ASCII and null results; and a result object whose `error` member must stay data, because
  // the result arrives as a string and only an object reply is treated as an error.
  const std::pair<app::Reply, json> cases[] = {
      {std::unexpected("Command get_lottery_type\0s not found"s),
       json{{"err", "Command get_lottery_type\0s not found"s}}},
      {std::unexpected("\0"s), json{{"err", "\0"s}}},
      {std::unexpected(""s), json{{"err", ""}}},
      {std::unexpected("中文 message"s), json{{"err", "中文 message"}}},
      {R"({"value":"a\u0000b"})"s, json{{"ok", {{"value", "a\0b"s}}}}},
      {R"([1,"中文",null])"s, json{{"ok", {1, "中文", nullptr}}}},
      {"null"s, json{{"ok", nullptr}}},
      // A result is always JSON text; an error member inside it is data.
      {R"({"error":"x"})"s, json{{"ok", {{"error", "x"}}}}},
  };
  Bridge bridge;
  for (const auto& [answer, expected] : cases) {
    EXPECT_EQ(bridge.settle(answer), expected) << (answer ? *answer : answer.error());
  }
}

TEST(PageReply, BuildsStringsFromTheirLength) {
  JSCContext* context = jsc_context_new();
  // A 5-byte JSON text with a NUL must become a string of all 5 bytes.
  JSCValue* value = page_reply_value(context, std::string("\"a\0b\"", 5));
  ASSERT_TRUE(jsc_value_is_string(value));
  EXPECT_EQ(bytes_of(value), std::string("\"a\0b\"", 5));
  g_object_unref(value);

  // The error object's `error` property must keep all 3 bytes.
  JSCValue* error = page_reply_value(context, std::unexpected(std::string("a\0b", 3)));
  ASSERT_TRUE(jsc_value_is_object(error));
  JSCValue* text = jsc_value_object_get_property(error, "error");
  EXPECT_EQ(bytes_of(text), std::string("a\0b", 3));
  g_object_unref(text);
  g_object_unref(error);
  g_object_unref(context);
}

}  // namespace
}  // namespace tallyvane::webview
