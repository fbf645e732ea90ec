#pragma once

#include <string>
#include <string_view>

namespace tallyvane::database {

bool is_valid_utf8_slow(std::string_view bytes);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Inline for the common case of short ASCII texts.
inline bool is_valid_utf8(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return is_valid_utf8_slow(bytes);
  }
  return true;
}

// `bytes` with every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tallyvane::database
