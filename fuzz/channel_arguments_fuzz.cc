// One message of the command channel as the page sends it, taken apart as the
// window and the dispatcher take it apart: the request keeps the page's own
// command name and arguments, each argument reader takes exactly the JSON
// type it names, and every rejection is a text that can go back to the page.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "lib/arguments.h"
#include "platform/webview/ipc.h"

namespace {

using nlohmann::json;

constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kOrigin = "tallyvane://localhost";
constexpr std::string_view kPage = "tallyvane://localhost/index.html";

enum class Kind { Text, U64, Bool };
struct Argument {
  std::string_view key;
  Kind kind;
};
// Every argument that a command reads.
constexpr Argument kArguments[] = {{"lotteryType", Kind::Text}, {"page", Kind::U64}, {"pageSize", Kind::U64},
                                   {"sortDesc", Kind::Bool},    {"url", Kind::Text}, {"installerPath", Kind::Text}};

// The page receives the rejection as a JSON string.
void check_rejection(const std::string& message, std::string_view command, std::string_view key) {
  FUZZ_CHECK(
      message.starts_with("invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: "));
  try {
    (void)json(message).dump();
  } catch (const json::exception&) {
    FUZZ_CHECK(!"the rejection is not UTF-8 text");
  }
}

template <typename T>
void check_reader(const std::expected<T, std::string>& read, const json* value, bool right_type,
                  std::string_view command, std::string_view key) {
  FUZZ_CHECK(read.has_value() == (value && right_type));
  if (read)
    FUZZ_CHECK(*read == value->get<T>());
  else
    check_rejection(read.error(), command, key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(
      !tallyvane::webview::accept_ipc_message(text, kToken, {.page_uri = kPage, .window_label = "other"}, kOrigin));
  auto request =
      tallyvane::webview::accept_ipc_message(text, kToken, {.page_uri = kPage, .window_label = "main"}, kOrigin);
  json message = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!request) {
    FUZZ_CHECK(!message.is_object() || message.value("token", json()) != kToken || !message["cmd"].is_string() ||
               message["cmd"].get<std::string>().empty());
    return 0;
  }
  FUZZ_CHECK(message.is_object() && message["token"] == kToken && message["cmd"] == request->cmd);
  FUZZ_CHECK(request->args == (message.contains("args") ? message["args"] : json::object()));

  const json& args = request->args;
  for (const Argument& argument : kArguments) {
    const json* value = args.is_object() && args.contains(argument.key) ? &args[argument.key] : nullptr;
    const std::string& command = request->cmd;
    switch (argument.kind) {
      case Kind::Text:
        check_reader(tallyvane::lib::text_argument(args, command, argument.key), value, value && value->is_string(),
                     command, argument.key);
        break;
      case Kind::U64:
        // A whole number that is not negative as written: "-0", which the reader keeps as a signed zero, is
        // refused as a negative number.
        check_reader(
            tallyvane::lib::u64_argument(args, command, argument.key), value,
            value && (value->is_number_unsigned() || (value->is_number_integer() && value->get<std::int64_t>() > 0)),
            command, argument.key);
        break;
      case Kind::Bool:
        check_reader(tallyvane::lib::bool_argument(args, command, argument.key), value, value && value->is_boolean(),
                     command, argument.key);
        break;
    }
  }
  return 0;
}
