#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tallyvane::lib {

// Reads one argument of a command by its key. The error is the whole text
// that rejects the call: "invalid args `key` for command `name`: reason".
// An argument object that is not an object has no keys at all.
std::expected<std::string, std::string> text_argument(const nlohmann::json& args, std::string_view command,
                                                      std::string_view key);
std::expected<std::uint64_t, std::string> u64_argument(const nlohmann::json& args, std::string_view command,
                                                       std::string_view key);
std::expected<bool, std::string> bool_argument(const nlohmann::json& args, std::string_view command,
                                               std::string_view key);

}  // namespace tallyvane::lib
