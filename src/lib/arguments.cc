/*
 * Reads string, u64 and boolean command arguments from a JSON object. Each rejection is wrapped as
 * "invalid args `key` for command `name`: reason". The three public readers share the key lookup,
 * the missing-key text and the type description, and differ only in which JSON types they accept.
 */
#include "lib/arguments.h"

#include <fmt/format.h>

namespace tallyvane::lib {

namespace {

using nlohmann::json;

std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

// How the reader names a value it did not expect, in the reader's own words.
std::string describe(const json& value) {
  // Integers print bare. Floats go through dump, so 1e3 shows as 1000.0, and strings go through
  // dump as well, so they keep their quotes and escapes.
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case json::value_t::number_float:
      return fmt::format("floating point `{}`", value.dump());
    case json::value_t::string:
      return fmt::format("string {}", value.dump());
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe(value), expected);
}

// A non-object and an absent key both give null, so an array or a string as arguments is reported
// as a missing key.
const json* find(const json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

std::string missing(std::string_view command, std::string_view key) {
  // The command and key appear both in the prefix and in the reason, as in "command install_update
  // missing required key installerPath".
  return invalid_args(command, key, fmt::format("command {} missing required key {}", command, key));
}

}  // namespace

std::expected<std::string, std::string> text_argument(const json& args, std::string_view command,
                                                      std::string_view key) {
  const json* value = find(args, key);
  if (!value) return std::unexpected(missing(command, key));
  if (!value->is_string()) return std::unexpected(invalid_args(command, key, invalid_type(*value, "a string")));
  return value->get<std::string>();
}

std::expected<std::uint64_t, std::string> u64_argument(const json& args, std::string_view command,
                                                       std::string_view key) {
  const json* value = find(args, key);
  if (!value) return std::unexpected(missing(command, key));
  // Non-negative integers parsed from text arrive here, up to 18446744073709551615. A larger
  // literal parses as floating point and falls through to the type error below.
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  if (value->is_number_integer()) {
    // The reader keeps a written minus sign only in the type: "0" reads as
    // an unsigned number, "-0" as a signed zero, which is negative as written.
    const auto number = value->get<std::int64_t>();
    // Only a positive signed value converts: 7 passes, -7 is refused as `-7`, and a signed zero is
    // refused as `-0`.
    if (number > 0) return static_cast<std::uint64_t>(number);
    return std::unexpected(invalid_args(
        command, key,
        fmt::format("invalid value: integer `{}`, expected u64", number == 0 ? "-0" : fmt::to_string(number))));
  }
  return std::unexpected(invalid_args(command, key, invalid_type(*value, "u64")));
}

std::expected<bool, std::string> bool_argument(const json& args, std::string_view command, std::string_view key) {
  const json* value = find(args, key);
  if (!value) return std::unexpected(missing(command, key));
  if (!value->is_boolean()) return std::unexpected(invalid_args(command, key, invalid_type(*value, "a boolean")));
  return value->get<bool>();
}

}  // namespace tallyvane::lib
