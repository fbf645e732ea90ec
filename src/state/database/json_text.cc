#include "state/database/json_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace tallyvane::database {

namespace {

bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Whether any byte of the word needs an escape: below 0x20, a quotation mark
// or a backslash. Each test is exact for "some byte": a false hit from a
// borrow only ever follows a true one.
bool word_needs_escape(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const auto has_zero_byte = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  const std::uint64_t below_space = (word - 0x20 * kOnes) & ~word & kHighs;
  return (below_space | has_zero_byte(word ^ ('"' * kOnes)) | has_zero_byte(word ^ ('\\' * kOnes))) != 0;
}

// Whether `text` can be written as it is; most texts are short digits.
bool needs_no_escape(std::string_view text) {
  const char* at = text.data();
  const std::size_t size = text.size();
  if (size < 8) {
    for (char c : text) {
      if (needs_escape(static_cast<unsigned char>(c))) return false;
    }
    return true;
  }
  std::uint64_t word;
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    std::memcpy(&word, at + i, 8);
    if (word_needs_escape(word)) return false;
  }
  std::memcpy(&word, at + size - 8, 8);
  return !word_needs_escape(word);
}

}  // namespace

void JsonCursor::escaped(std::string_view text) {
  if (needs_no_escape(text)) {
    raw(text);
    return;
  }
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!needs_escape(c)) continue;
    raw(text.substr(run_start, i - run_start));
    run_start = i + 1;
    raw('\\');
    switch (c) {
      case '"':
        raw('"');
        break;
      case '\\':
        raw('\\');
        break;
      case '\b':
        raw('b');
        break;
      case '\t':
        raw('t');
        break;
      case '\n':
        raw('n');
        break;
      case '\f':
        raw('f');
        break;
      case '\r':
        raw('r');
        break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        raw("u00");
        raw(kHex[c >> 4]);
        raw(kHex[c & 0xf]);
      }
    }
  }
  raw(text.substr(run_start));
}

void JsonCursor::uint(std::uint64_t value) { at_ = std::to_chars(at_, at_ + kUintBound, value).ptr; }

void append_json_string(std::string& out, std::string_view text) {
  append_bounded(out, JsonCursor::escaped_bound(text.size()) + 2, [text](JsonCursor& cursor) {
    cursor.raw('"');
    cursor.escaped(text);
    cursor.raw('"');
  });
}

}  // namespace tallyvane::database
