/*
 * Tests the host-command layer against the program's real permissions: routing refuses keys the
 * permissions deny for a window before checking what is provided, app commands answer from the
 * record as JSON strings, and window commands may not name another window's label.
 */
#include "platform/webview/host_commands.h"

#include <gtest/gtest.h>

namespace tallyvane::webview {
namespace {

// The program's own record: the permissions the window really runs with.
const config::AppContext& context() {
  // Built once from an empty asset table, since these tests need only the record's permissions,
  // package and config.
  static const config::AppContext record = config::build_app_context({});
  return record;
}

TEST(HostCommands, PassThePermissionsFirst) {
  struct Case {
    const char* key;
    const char* window;
    const char* error;  // nullptr when routed
  };
  // Each refused key's error names the key and window; one key only differs in case from a
  // permitted one, and "plugin:tray|new" is permitted but missing from the provided table, giving
  // the second error text.
  const Case cases[] = {
      {"plugin:app|version", "main", nullptr},
      {"plugin:window|close", "main", nullptr},
      {"plugin:shell|open", "main", nullptr},
      {"plugin:app|version", "other", "Command plugin:app|version not allowed for window other"},
      {"plugin:window|set_title", "main", "Command plugin:window|set_title not allowed for window main"},
      {"plugin:window|title", "main", nullptr},
      {"plugin:window|set_size", "main", "Command plugin:window|set_size not allowed for window main"},
      {"plugin:window|set_position", "main", "Command plugin:window|set_position not allowed for window main"},
      {"get_lottery_records", "main", "Command get_lottery_records not allowed for window main"},
      {"plugin:shell|execute", "main", "Command plugin:shell|execute not allowed for window main"},
      {"plugin:dialog|message", "main", "Command plugin:dialog|message not allowed for window main"},
      {"plugin:app|Version", "main", "Command plugin:app|Version not allowed for window main"},
      {"plugin:tray|new", "main", "Command plugin:tray|new is permitted but not provided by this application"},
  };
  for (const auto& c : cases) {
    auto routed = route_host_command(c.key, c.window, context().permissions);
    if (c.error) {
      ASSERT_FALSE(routed.has_value()) << c.key;
      EXPECT_EQ(routed.error(), c.error);
    } else {
      EXPECT_TRUE(routed.has_value()) << c.key << ": " << routed.error();
    }
  }
  EXPECT_TRUE(is_host_command("plugin:app|version"));
  EXPECT_FALSE(is_host_command("get_lottery_types"));
  EXPECT_FALSE(is_host_command("Plugin:app|version"));
}

TEST(HostCommands, AppCommandsAnswerFromTheRecord) {
  // Each answer is the quoted JSON text of the value, not the bare string.
  EXPECT_EQ(answer_app_command(HostCommand::kAppVersion, context()), app::Reply("\"0.0.8\""));
  EXPECT_EQ(answer_app_command(HostCommand::kAppName, context()), app::Reply("\"Tallyvane\""));
  EXPECT_EQ(answer_app_command(HostCommand::kAppIdentifier, context()), app::Reply("\"com.tallyvane.app\""));
  // A window command gets no answer from the record.
  EXPECT_FALSE(answer_app_command(HostCommand::kWindowClose, context()).has_value());
  EXPECT_EQ(format_version({.major = 1, .minor = 2, .patch = 3, .pre_release = "rc.1", .build = "b5"}),
            "1.2.3-rc.1+b5");
}

TEST(HostCommands, WindowCommandsActOnTheirOwnWindow) {
  using nlohmann::json;
  EXPECT_TRUE(check_target_window(json::object(), "main").has_value());
  EXPECT_TRUE(check_target_window(json{{"label", "main"}}, "main").has_value());
  // A null argument is not an object, so it passes like an empty one.
  EXPECT_TRUE(check_target_window(nullptr, "main").has_value());
  // The error quotes the label the call named, not the sender's.
  EXPECT_EQ(check_target_window(json{{"label", "settings"}}, "main").error(), "Window settings not found");
}

}  // namespace
}  // namespace tallyvane::webview
