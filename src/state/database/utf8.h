#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tallyvane::database {

bool is_valid_utf8_slow(std::string_view bytes);

// Whether any byte of `bytes` has its high bit set, read a word at a time:
// a kl8 page holds 80,000 short texts, and a byte loop over each was a
// tenth of the page's time.
inline bool has_non_ascii(std::string_view bytes) {
  const char* at = bytes.data();
  const std::size_t size = bytes.size();
  const auto load8 = [](const char* from) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    return word;
  };
  const auto load4 = [](const char* from) {
    std::uint32_t word;
    std::memcpy(&word, from, 4);
    return word;
  };
  if (size >= 8) {
    std::uint64_t any = load8(at + size - 8);  // the tail, overlapping the last whole word
    for (std::size_t i = 0; i + 8 <= size; i += 8) any |= load8(at + i);
    return (any & 0x8080808080808080u) != 0;
  }
  if (size >= 4) return ((load4(at) | load4(at + size - 4)) & 0x80808080u) != 0;
  unsigned any = 0;
  for (std::size_t i = 0; i < size; ++i) any |= static_cast<unsigned char>(at[i]);
  return (any & 0x80u) != 0;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Inline for the common case of short ASCII texts.
inline bool is_valid_utf8(std::string_view bytes) { return !has_non_ascii(bytes) || is_valid_utf8_slow(bytes); }

// `bytes` with every ill-formed sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace tallyvane::database
