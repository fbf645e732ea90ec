#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tallyvane::database {

// Writes JSON pieces into room that the caller has reserved; it never checks
// for space, so the caller's bound must cover everything written.
class JsonCursor {
 public:
  explicit JsonCursor(char* at) : at_(at) {}

  void raw(std::string_view text) {
    copy_short(at_, text.data(), text.size());
    at_ += text.size();
  }
  // `size` bytes of `padded`, which holds at least `kPadding` bytes: one
  // copy of fixed size, so the caller's bound must leave `kPadding` bytes
  // of room after every such piece.
  void raw_padded(const char* padded, std::size_t size) {
    std::memcpy(at_, padded, kPadding);
    at_ += size;
  }
  void raw(char c) { *at_++ = c; }
  // `text` (valid UTF-8) escaped for a JSON string, without the quotes:
  // quotation mark and backslash escaped, control characters as short
  // escapes or \u00xx, everything else as its own bytes.
  void escaped(std::string_view text);
  void uint(std::uint64_t value);
  char* position() const { return at_; }

  // The most that escaped() and uint() can write.
  static constexpr std::size_t escaped_bound(std::size_t bytes) { return 6 * bytes; }
  static constexpr std::size_t kUintBound = 20;
  static constexpr std::size_t kPadding = 48;

  // memcpy, with the short sizes that make up most of a record (keys,
  // counts, amounts) done inline by fixed-size copies instead of a call.
  static void copy_short(char* to, const char* from, std::size_t size) {
    if (size >= 16) {
      std::memcpy(to, from, size);
    } else if (size >= 8) {
      std::memcpy(to, from, 8);
      std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(to, from, 4);
      std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0) {
      to[0] = from[0];
      to[size / 2] = from[size / 2];
      to[size - 1] = from[size - 1];
    }
  }

 private:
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
