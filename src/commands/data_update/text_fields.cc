/*
 * Trims and splits text on the Unicode White_Space property by decoding UTF-8 with ICU's U8_NEXT.
 * for_each_code_point passes each code point's byte start and end, so callers cut string_views on
 * byte boundaries and never inside a multi-byte character. An ill-formed sequence decodes to a
 * negative value, which is_white_space treats as not white space.
 */
#include "commands/data_update/text_fields.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tallyvane::data_update {

namespace {

// Walks `text` code point by code point; an invalid sequence counts as one
// code point that is not white space.
template <typename Visit>
void for_each_code_point(std::string_view text, Visit visit) {
  int32_t length = static_cast<int32_t>(text.size());
  int32_t offset = 0;
  while (offset < length) {
    int32_t start = offset;
    UChar32 c;
    // U8_NEXT advances offset past one code point, or past an ill-formed sequence, and sets c
    // negative in that case.
    U8_NEXT(text.data(), offset, length, c);
    visit(static_cast<size_t>(start), static_cast<size_t>(offset), c);
  }
}

// The c >= 0 test keeps the negative error value away from u_hasBinaryProperty.
bool is_white_space(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  // Most fields begin and end with a printable ASCII character.
  auto printable = [](char c) { return c > ' ' && c < 0x7F; };
  // If both ends are printable ASCII, nothing can be trimmed, so "a b" comes back as it is without
  // decoding.
  if (!text.empty() && printable(text.front()) && printable(text.back())) return text;
  // first == text.size() marks that no non-space code point has been seen yet.
  size_t first = text.size();
  size_t end = 0;
  for_each_code_point(text, [&](size_t start, size_t next, UChar32 c) {
    if (is_white_space(c)) return;
    if (first == text.size()) first = start;
    end = next;
  });
  // Empty or all-space text gives an empty view at the start of the input.
  if (first == text.size()) return text.substr(0, 0);
  return text.substr(first, end - first);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for_each_line(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  split_fields(text, fields);
  return fields;
}

void split_fields(std::string_view text, std::vector<std::string_view>& fields) {
  // clear keeps the vector's capacity, so repeated calls reuse its storage.
  fields.clear();
  size_t field_start = std::string_view::npos;
  for_each_code_point(text, [&](size_t start, size_t, UChar32 c) {
    if (is_white_space(c)) {
      if (field_start != std::string_view::npos) fields.push_back(text.substr(field_start, start - field_start));
      field_start = std::string_view::npos;
    } else if (field_start == std::string_view::npos) {
      field_start = start;
    }
  });
  // The last field runs to the end when the text does not end in white space.
  if (field_start != std::string_view::npos) fields.push_back(text.substr(field_start));
}

}  // namespace tallyvane::data_update
