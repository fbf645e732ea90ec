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
    if (text.empty()) return;
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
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
