/*
 * Routes the web view's "plugin:" commands and answers the ones that need no window.
 * route_host_command checks the permissions first and only then looks the key up in the table of
 * commands this layer carries out, so an unpermitted key is always refused as not allowed, even if
 * the table also lacks it. answer_app_command answers name, version and identifier from the
 * application record, and check_target_window keeps window commands on the window that sent them.
 */
#include "platform/webview/host_commands.h"

#include <fmt/format.h>

namespace tallyvane::webview {

namespace {

constexpr std::string_view kRefused = "Command {} not allowed for window {}";
constexpr std::string_view kNotProvided = "Command {} is permitted but not provided by this application";
constexpr std::string_view kNoSuchWindow = "Window {} not found";

struct Entry {
  std::string_view key;
  HostCommand command;
};

// Keys match exactly and case-sensitively; a permitted key missing from this table is reported as
// not provided.
constexpr Entry kProvided[] = {
    {"plugin:app|name", HostCommand::kAppName},
    {"plugin:app|version", HostCommand::kAppVersion},
    {"plugin:app|identifier", HostCommand::kAppIdentifier},
    {"plugin:app|host_version", HostCommand::kAppHostVersion},
    {"plugin:window|title", HostCommand::kWindowTitle},
    {"plugin:window|close", HostCommand::kWindowClose},
    {"plugin:window|minimize", HostCommand::kWindowMinimize},
    {"plugin:window|maximize", HostCommand::kWindowMaximize},
    {"plugin:window|unmaximize", HostCommand::kWindowUnmaximize},
    {"plugin:window|internal_toggle_maximize", HostCommand::kWindowToggleMaximize},
    {"plugin:window|show", HostCommand::kWindowShow},
    {"plugin:window|hide", HostCommand::kWindowHide},
    {"plugin:window|center", HostCommand::kWindowCenter},
    {"plugin:window|is_maximized", HostCommand::kWindowIsMaximized},
    {"plugin:window|is_minimized", HostCommand::kWindowIsMinimized},
    {"plugin:window|is_visible", HostCommand::kWindowIsVisible},
    {"plugin:window|is_focused", HostCommand::kWindowIsFocused},
    {"plugin:window|is_decorated", HostCommand::kWindowIsDecorated},
    {"plugin:window|is_resizable", HostCommand::kWindowIsResizable},
    {"plugin:window|is_maximizable", HostCommand::kWindowIsMaximizable},
    {"plugin:window|is_minimizable", HostCommand::kWindowIsMinimizable},
    {"plugin:window|is_closable", HostCommand::kWindowIsClosable},
    {"plugin:window|is_enabled", HostCommand::kWindowIsEnabled},
    {"plugin:window|is_fullscreen", HostCommand::kWindowIsFullscreen},
    {"plugin:window|is_always_on_top", HostCommand::kWindowIsAlwaysOnTop},
    {"plugin:window|inner_size", HostCommand::kWindowInnerSize},
    {"plugin:window|outer_size", HostCommand::kWindowOuterSize},
    {"plugin:window|inner_position", HostCommand::kWindowInnerPosition},
    {"plugin:window|outer_position", HostCommand::kWindowOuterPosition},
    {"plugin:window|scale_factor", HostCommand::kWindowScaleFactor},
    {"plugin:window|theme", HostCommand::kWindowTheme},
    {"plugin:window|get_all_windows", HostCommand::kWindowGetAll},
    {"plugin:window|current_monitor", HostCommand::kWindowCurrentMonitor},
    {"plugin:window|primary_monitor", HostCommand::kWindowPrimaryMonitor},
    {"plugin:window|available_monitors", HostCommand::kWindowAvailableMonitors},
    {"plugin:window|cursor_position", HostCommand::kWindowCursorPosition},
    {"plugin:window|monitor_from_point", HostCommand::kWindowMonitorFromPoint},
    {"plugin:webview|get_all_webviews", HostCommand::kWebViewGetAll},
    {"plugin:webview|webview_size", HostCommand::kWebViewSize},
    {"plugin:webview|webview_position", HostCommand::kWebViewPosition},
    {"plugin:shell|open", HostCommand::kShellOpen},
};

// Dumping a JSON string yields its quoted form, so a name becomes "\"name\"" as the page expects.
app::Reply json_text(const nlohmann::json& value) { return value.dump(); }

}  // namespace

// A case-sensitive prefix test: "Plugin:app|version" is not a host command.
bool is_host_command(std::string_view name) { return name.starts_with(kHostCommandPrefix); }

std::expected<HostCommand, std::string> route_host_command(std::string_view key, std::string_view window_label,
                                                           const config::PermissionAuthority& permissions) {
  // The permission check comes first, so the error names the window for any key it does not allow
  // there.
  if (!permissions.allows(key, window_label)) return std::unexpected(fmt::format(kRefused, key, window_label));
  // A linear scan over the table; it is small and each key appears once.
  for (const auto& entry : kProvided) {
    if (entry.key == key) return entry.command;
  }
  return std::unexpected(fmt::format(kNotProvided, key));
}

std::string format_version(const config::SemanticVersion& version) {
  // Pre-release follows '-' and build metadata follows '+', each only when present: {1, 2, 3,
  // "rc.1", "b5"} gives "1.2.3-rc.1+b5", and {1, 2, 3, "", ""} gives "1.2.3".
  std::string text = fmt::format("{}.{}.{}", version.major, version.minor, version.patch);
  if (!version.pre_release.empty()) text += "-" + version.pre_release;
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

std::optional<app::Reply> answer_app_command(HostCommand command, const config::AppContext& context) {
  switch (command) {
    case HostCommand::kAppName:
      return json_text(context.package.name);
    case HostCommand::kAppVersion:
      return json_text(format_version(context.package.version));
    case HostCommand::kAppIdentifier:
      return json_text(context.config.identifier);
    // Every other command, including kAppHostVersion, gets no answer here and is left to the
    // caller.
    default:
      return std::nullopt;
  }
}

std::expected<void, std::string> check_target_window(const nlohmann::json& args, std::string_view window_label) {
  // Arguments that are not an object, or that have no string "label", name no other window and
  // pass.
  if (!args.is_object()) return {};
  auto label = args.find("label");
  if (label == args.end() || !label->is_string() || label->get_ref<const std::string&>() == window_label) return {};
  // Only a string label different from the sender's label is rejected, quoting that label in the
  // error.
  return std::unexpected(fmt::format(kNoSuchWindow, label->get<std::string>()));
}

}  // namespace tallyvane::webview
