#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "config/app_context.h"
#include "platform/app/call.h"

namespace tallyvane::webview {

// The names that mark the web view's own commands.
inline constexpr std::string_view kHostCommandPrefix = "plugin:";

// The host commands this layer carries out itself.
enum class HostCommand {
  kAppName,
  kAppVersion,
  kAppIdentifier,
  kAppHostVersion,
  kWindowTitle,
  kWindowClose,
  kWindowMinimize,
  kWindowMaximize,
  kWindowUnmaximize,
  kWindowToggleMaximize,
  kWindowShow,
  kWindowHide,
  kWindowCenter,
  kWindowIsMaximized,
  kWindowIsMinimized,
  kWindowIsVisible,
  kWindowIsFocused,
  kWindowIsDecorated,
  kWindowIsResizable,
  kWindowIsMaximizable,
  kWindowIsMinimizable,
  kWindowIsClosable,
  kWindowIsEnabled,
  kWindowIsFullscreen,
  kWindowIsAlwaysOnTop,
  kWindowInnerSize,
  kWindowOuterSize,
  kWindowInnerPosition,
  kWindowOuterPosition,
  kWindowScaleFactor,
  kWindowTheme,
  kWindowGetAll,
  kWindowCurrentMonitor,
  kWindowPrimaryMonitor,
  kWindowAvailableMonitors,
  kWindowCursorPosition,
  kWindowMonitorFromPoint,
  kWebViewGetAll,
  kWebViewSize,
  kWebViewPosition,
  kShellOpen,
};

bool is_host_command(std::string_view name);

// Checks `key` ("plugin:window|close") for the window labelled
// `window_label`: the command to run, or the text that rejects the call
// (refused by the permissions, or permitted but not carried out here).
std::expected<HostCommand, std::string> route_host_command(std::string_view key, std::string_view window_label,
                                                           const config::PermissionAuthority& permissions);

// The answer of an application command (name, version, identifier), read
// from the record; nothing for the commands that need the window.
std::optional<app::Reply> answer_app_command(HostCommand command, const config::AppContext& context);

// Window commands act on the window that sent them; a call naming another
// window by its `label` argument is rejected.
std::expected<void, std::string> check_target_window(const nlohmann::json& args, std::string_view window_label);

std::string format_version(const config::SemanticVersion& version);

}  // namespace tallyvane::webview
