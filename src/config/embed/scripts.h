#pragma once

#include <expected>
#include <span>
#include <string>

namespace tallyvane::config::embed {

// The text that replaces this marker in an injected script: a JavaScript
// object from each core group to its command names.
inline constexpr std::string_view kCoreCommandsMarker = "/*@CORE_COMMANDS@*/";

std::string core_commands_object();

// The scripts, in order, as a list of raw string literals; each must be ASCII.
std::expected<std::string, std::string> scripts_source(std::span<char* const> files);

}  // namespace tallyvane::config::embed
