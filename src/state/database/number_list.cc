/*
 * Parses the stored text of a drawn-number list with a forward-only cursor over a string_view.
 * parse_array accepts exactly one JSON array of unsigned 32-bit integers, with JSON white space
 * between tokens. The first deviation fails the whole parse, so no partial list is ever returned.
 * parse_number_list turns absent text or a failed parse into an empty list.
 */
#include "state/database/number_list.h"

#include <cstdint>
#include <limits>

namespace tallyvane::database {

namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }
  bool at_end() const { return pos_ == text_.size(); }
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // A JSON number that is a whole number without sign, fraction or exponent
  // and fits in 32 bits.
  std::optional<std::uint32_t> take_u32() {
    const std::size_t start = pos_;
    std::uint64_t value = 0;
    while (pos_ < text_.size() && is_digit(text_[pos_])) {
      value = value * 10 + static_cast<std::uint64_t>(text_[pos_] - '0');
      // The check runs after each digit, so the 64-bit accumulator never passes 10 × 4294967295 +
      // 9 and cannot wrap; "4294967296" fails on its last digit.
      if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
      ++pos_;
    }
    const std::size_t digits = pos_ - start;
    if (digits == 0) return std::nullopt;
    if (digits > 1 && text_[start] == '0') return std::nullopt;  // JSON has no leading zeros
    // A fraction or exponent rejects the number even when its value is whole, as in "1.0" or
    // "1e2"; a leading '-' never gets this far because it yields zero digits.
    if (pos_ < text_.size() && (text_[pos_] == '.' || text_[pos_] == 'e' || text_[pos_] == 'E')) {
      return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
  }

 private:
  // Only the four JSON white-space characters are skipped; a vertical tab or any other byte stops
  // the skip and later fails the parse.
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }

  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<NumberList> parse_array(std::string_view text) {
  Cursor cursor(text);
  NumberList values;
  cursor.skip_space();
  if (!cursor.take('[')) return std::nullopt;
  cursor.skip_space();
  // A bracket closed at once gives an empty list; otherwise each value must be followed by ']' or
  // ',', so "[1,]" and "[,1]" both fail in take_u32.
  if (!cursor.take(']')) {
    while (true) {
      cursor.skip_space();
      auto value = cursor.take_u32();
      if (!value) return std::nullopt;
      values.push_back(*value);
      cursor.skip_space();
      if (cursor.take(']')) break;
      if (!cursor.take(',')) return std::nullopt;
    }
  }
  cursor.skip_space();
  // Anything other than white space after the closing bracket, as in "[1] ]", rejects the whole
  // text.
  if (!cursor.at_end()) return std::nullopt;
  return values;
}

}  // namespace

NumberList parse_number_list(std::optional<std::string_view> text) {
  if (!text) return {};
  return parse_array(*text).value_or(NumberList{});
}

}  // namespace tallyvane::database
