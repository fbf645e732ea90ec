/*
 * Out-of-line parts of JsonCursor, the byte-by-byte escaping and unsigned integer writing, and
 * append_json_string, which reserves room and writes a quoted, escaped string through a cursor.
 */
#include "state/database/json_text.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace tallyvane::database {

void JsonCursor::escaped_slowly(std::string_view text) {
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!json_needs_escape(c)) continue;
    // Plain bytes before each escaped byte go out as one run.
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

// 20 characters hold the largest uint64, so to_chars always has room.
void JsonCursor::uint(std::uint64_t value) { at_ = std::to_chars(at_, at_ + kUintBound, value).ptr; }

void append_json_string(std::string& out, std::string_view text) {
  // Room is 6 per byte plus the two quotes; the string is then cut to what was written.
  append_bounded(out, JsonCursor::escaped_bound(text.size()) + 2, [text](JsonCursor& cursor) {
    cursor.raw('"');
    cursor.escaped(text);
    cursor.raw('"');
  });
}

}  // namespace tallyvane::database
