/*
 * Builds and checks the command channel from the page to the host. `new_ipc_token` makes a secret
 * for one run, and `ipc_bridge_script` bakes it into the script the window injects. That script
 * posts JSON messages carrying the token, the command and its arguments. `accept_ipc_message` then
 * checks the sender's window and page origin, parses the text and compares the token before it
 * yields the command name and arguments. A wrong sender and a wrong or missing token get the same
 * refusal text, so the page cannot tell which check failed.
 */
#include "platform/webview/ipc.h"

#include <fmt/format.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/webview/origin.h"

namespace tallyvane::webview {

namespace {

// One placeholder for the reason; it is used only after the sender passed, for texts whose shape
// is wrong.
constexpr std::string_view kMalformedMessage = "Malformed IPC message: {}";
constexpr std::string_view kRefusedSender =
    "IPC message refused: only the application's own page in window {} may send commands";

// The bridge keeps the handler and the token in its closure: page scripts that
// run later cannot swap the handler, and other frames never see the token.
constexpr std::string_view kBridgeScript = R"js((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers[@HANDLER@];
  if (!handler || Object.prototype.hasOwnProperty.call(window, 'hostIpcObject')) return;
  var token = @TOKEN@;
  var post = handler.postMessage.bind(handler);
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  function reason(error) {
    return error && typeof error.message === 'string' ? error.message : String(error);
  }
  function invoke(cmd, args, options) {
    void options;
    var message;
    try {
      message = stringify({ token: token, cmd: cmd, args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(reason(error));
    }
    // A result comes as its JSON text, a message text as { error: text }.
    return post(message).then(function (reply) {
      if (reply !== null && typeof reply === 'object' && typeof reply.error === 'string') throw reply.error;
      return parse(reply);
    }, function (error) { throw reason(error); });
  }
  Object.defineProperty(window, 'hostIpcObject', {
    value: Object.freeze({ invoke: invoke }), enumerable: false, writable: false, configurable: false
  });
})();
)js";

// Replaces every occurrence. The search resumes after the inserted text, so a replacement that
// contains the marker is not scanned again: "@TOKEN@" replaced by a 4-character text at offset 10
// resumes the search at 14.
void replace(std::string& text, std::string_view marker, std::string_view with) {
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + with.size()))
    text.replace(at, marker.size(), with);
}

}  // namespace

// Fills 16 bytes from the kernel's random source, then hex-encodes them into 32 lower-case
// characters. An interrupted call is retried; any other failure aborts the process.
std::string new_ipc_token() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    // Without a secret the channel cannot tell its page from others.
    if (got < 0 && errno != EINTR) std::abort();
    // A call may return fewer bytes than asked, so the loop continues from `filled` until all 16
    // are set.
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
  std::string token;
  // Two digits per byte, zero-padded (0x0a gives "0a"), so the token always has 32 characters.
  for (auto byte : bytes) token += fmt::format("{:02x}", byte);
  return token;
}

std::string ipc_bridge_script(std::string_view token) {
  std::string script(kBridgeScript);
  // Both values are spliced in as JSON string literals: the token abc appears as "abc" with quotes
  // and escapes, and the handler name is used as a quoted index into `messageHandlers`.
  replace(script, "@HANDLER@", nlohmann::json(kIpcHandlerName).dump());
  replace(script, "@TOKEN@", nlohmann::json(token).dump());
  return script;
}

std::expected<IpcRequest, std::string> accept_ipc_message(std::string_view text, std::string_view token,
                                                          const IpcSender& sender, std::string_view app_origin) {
  // One refusal text serves both the sender check and the token check.
  auto refused = [] { return std::unexpected(fmt::format(kRefusedSender, kChannelWindowLabel)); };
  // The sender is checked before any parsing, so a foreign page or window is refused even when its
  // text is malformed.
  if (sender.window_label != kChannelWindowLabel || !is_app_page(sender.page_uri, app_origin)) return refused();

  // This parse does not throw: invalid text such as `{"cmd":` gives a discarded value, which is
  // not an object and so falls into "not a JSON object".
  auto message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return std::unexpected(fmt::format(kMalformedMessage, "not a JSON object"));
  auto sent_token = message.find("token");
  // The token must be a string equal to the run's token; a missing token or one of another type is
  // refused just as a wrong one is.
  if (sent_token == message.end() || !sent_token->is_string() || sent_token->get_ref<const std::string&>() != token)
    return refused();
  auto cmd = message.find("cmd");
  // An empty name is a name like any other: it is not found, not malformed.
  if (cmd == message.end() || !cmd->is_string())
    return std::unexpected(fmt::format(kMalformedMessage, "no command name"));
  // The arguments are kept as any JSON type the page sent and are moved out of the parsed message;
  // without them the request gets {}.
  auto args = message.find("args");
  return IpcRequest{.cmd = cmd->get<std::string>(),
                    .args = args == message.end() ? nlohmann::json::object() : std::move(*args)};
}

}  // namespace tallyvane::webview
