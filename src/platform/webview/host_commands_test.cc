#include "platform/webview/host_commands.h"

#include <gtest/gtest.h>

namespace tallyvane::webview {
namespace {

config::PermissionAuthority permissions() {
  config::Capability capability;
  for (const char* key : {"plugin:app|version", "plugin:app|name", "plugin:window|close", "plugin:window|maximize",
                          "plugin:tray|new", "plugin:shell|open"}) {
    capability[key].push_back(config::AllowedCommand{.windows = {config::WindowPattern{.label = "main"}}});
  }
  return config::PermissionAuthority({}, std::move(capability));
}

TEST(HostCommands, PassThePermissionsFirst) {
  struct Case {
    const char* key;
    const char* window;
    const char* error;  // nullptr when routed
  };
  const Case cases[] = {
      {"plugin:app|version", "main", nullptr},
      {"plugin:window|close", "main", nullptr},
      {"plugin:shell|open", "main", nullptr},
      {"plugin:app|version", "other", "Command plugin:app|version not allowed for window other"},
      {"plugin:window|set_title", "main", "Command plugin:window|set_title not allowed for window main"},
      {"plugin:window|title", "main", "Command plugin:window|title not allowed for window main"},
      {"plugin:shell|execute", "main", "Command plugin:shell|execute not allowed for window main"},
      {"plugin:dialog|message", "main", "Command plugin:dialog|message not allowed for window main"},
      {"plugin:app|Version", "main", "Command plugin:app|Version not allowed for window main"},
      {"plugin:tray|new", "main", "Command plugin:tray|new is permitted but not provided by this application"},
  };
  for (const auto& c : cases) {
    auto routed = route_host_command(c.key, c.window, permissions());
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
  static constexpr std::array<std::uint8_t, 32 * 32 * 4> kIcon{};
  config::AppContext context{.config = {}, .package = {}, .default_window_icon = config::WindowIcon(kIcon),
                             .assets = {}, .global_api_scripts = {}, .permissions = {}};
  context.config.identifier = "com.tallyvane.app";
  context.package.name = "Tallyvane";
  context.package.version = {.major = 0, .minor = 0, .patch = 8, .pre_release = {}, .build = {}};
  EXPECT_EQ(answer_app_command(HostCommand::kAppVersion, context), app::Reply("\"0.0.8\""));
  EXPECT_EQ(answer_app_command(HostCommand::kAppName, context), app::Reply("\"Tallyvane\""));
  EXPECT_EQ(answer_app_command(HostCommand::kAppIdentifier, context), app::Reply("\"com.tallyvane.app\""));
  EXPECT_FALSE(answer_app_command(HostCommand::kWindowClose, context).has_value());
  EXPECT_EQ(format_version({.major = 1, .minor = 2, .patch = 3, .pre_release = "rc.1", .build = "b5"}), "1.2.3-rc.1+b5");
}

TEST(HostCommands, WindowCommandsActOnTheirOwnWindow) {
  using nlohmann::json;
  EXPECT_TRUE(check_target_window(json::object(), "main").has_value());
  EXPECT_TRUE(check_target_window(json{{"label", "main"}}, "main").has_value());
  EXPECT_TRUE(check_target_window(nullptr, "main").has_value());
  EXPECT_EQ(check_target_window(json{{"label", "settings"}}, "main").error(), "Window settings not found");
}

}  // namespace
}  // namespace tallyvane::webview
