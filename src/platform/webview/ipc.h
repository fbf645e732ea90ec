#pragma once

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tallyvane::webview {

// The script message handler behind `window.hostIpcObject`.
inline constexpr std::string_view kIpcHandlerName = "tallyvaneIpc";
// The one window whose page may use the command channel.
inline constexpr std::string_view kChannelWindowLabel = "main";

// A fresh secret for one run: the bridge script carries it, and only messages
// that carry it are taken. The bridge is injected into top frames only, so a
// nested frame, which cannot read the top frame's script, cannot send.
std::string new_ipc_token();

// The document-start script that defines `window.hostIpcObject` with
// `invoke(cmd, args = {}, options)`: a promise of the command's JSON result,
// rejected with the message text.
std::string ipc_bridge_script(std::string_view token);

struct IpcRequest {
  std::string cmd;
  nlohmann::json args;  // as the page sent it; {} when it sent none
};

// Where a message came from, as the window sees it.
struct IpcSender {
  std::string_view page_uri;  // the top frame's address
  std::string_view window_label;
};

// Takes one message text of the bridge, or refuses it: malformed, without the
// run's token, from a page outside `app_origin` or from another window.
std::expected<IpcRequest, std::string> accept_ipc_message(std::string_view text, std::string_view token,
                                                          const IpcSender& sender, std::string_view app_origin);

}  // namespace tallyvane::webview
