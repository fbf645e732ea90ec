#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyvane::database {

// Appends `text` (valid UTF-8) as a JSON string: quotation mark and backslash
// escaped, control characters as short escapes or \u00xx, everything else as
// its own bytes.
void append_json_string(std::string& out, std::string_view text);
void append_json_uint(std::string& out, std::uint64_t value);

}  // namespace tallyvane::database
