#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "state/database/short_copy.h"

namespace tallyvane::database {

inline bool json_needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Whether any byte of the word needs an escape: below 0x20, a quotation mark
// or a backslash. Each test is exact for "some byte": a false hit from a
// borrow only ever follows a true one.
inline bool json_word_needs_escape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const auto has_zero_byte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  const std::uint64_t below_space = (word - 0x20 * kOnes) & ~word & kHighs;
  return (below_space | has_zero_byte(word ^ ('"' * kOnes)) | has_zero_byte(word ^ ('\\' * kOnes))) != 0;
}

// Whether `text` can be written as it is; most texts are short digits.
inline bool json_needs_no_escape(std::string_view text) {
  const char* at = text.data();
  const std::size_t size = text.size();
  std::uint64_t word;
  if (size < 8) {
    if (size < 4) {
      for (char c : text) {
        if (json_needs_escape(static_cast<unsigned char>(c))) return false;
      }
      return true;
    }
    std::uint32_t first, last;  // overlapping, between them every byte
    std::memcpy(&first, at, 4);
    std::memcpy(&last, at + size - 4, 4);
    return !json_word_needs_escape(first | static_cast<std::uint64_t>(last) << 32);
  }
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    std::memcpy(&word, at + i, 8);
    if (json_word_needs_escape(word)) return false;
  }
  std::memcpy(&word, at + size - 8, 8);
  return !json_word_needs_escape(word);
}

// Writes JSON pieces into room that the caller has reserved; it never checks
// for space, so the caller's bound must cover everything written.
class JsonCursor {
 public:
  explicit JsonCursor(char* at) : at_(at) {}

  void raw(std::string_view text) {
    copy_short(at_, text.data(), text.size());
    at_ += text.size();
  }
  // `size` bytes of `padded`, which holds at least `kPadding` bytes, by
  // copies of fixed size, so the caller's bound must leave `kPadding` bytes
  // of room after every such piece.
  void raw_padded(const char* padded, std::size_t size) {
    std::memcpy(at_, padded, 32);  // most keys fit in two 16-byte stores
    if (size > 32) std::memcpy(at_ + 32, padded + 32, kPadding - 32);
    at_ += size;
  }
  void raw(char c) { *at_++ = c; }
  // `text` (valid UTF-8) escaped for a JSON string, without the quotes:
  // quotation mark and backslash escaped, control characters as short
  // escapes or \u00xx, everything else as its own bytes.
  void escaped(std::string_view text) {
    if (json_needs_no_escape(text)) {
      raw(text);
    } else {
      escaped_slowly(text);
    }
  }
  void uint(std::uint64_t value);
  char* position() const { return at_; }

  // The most that escaped() and uint() can write.
  static constexpr std::size_t escaped_bound(std::size_t bytes) { return 6 * bytes; }
  static constexpr std::size_t kUintBound = 20;
  static constexpr std::size_t kPadding = 48;

 private:
  void escaped_slowly(std::string_view text);

  char* at_;
};

// Appends what `write` puts through a cursor, which must be at most `bound`
// bytes, to `out`.
template <typename Write>
void append_bounded(std::string& out, std::size_t bound, Write&& write) {
  const std::size_t old_size = out.size();
  out.resize_and_overwrite(old_size + bound, [&](char* data, std::size_t) {
    JsonCursor cursor(data + old_size);
    write(cursor);
    return static_cast<std::size_t>(cursor.position() - data);
  });
}

// Appends `text` as a JSON string.
void append_json_string(std::string& out, std::string_view text);

}  // namespace tallyvane::database
