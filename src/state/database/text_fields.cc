/*
 * Encodes a record's text fields into TextFields' single byte buffer: each field is a field byte,
 * a base-128 length, then the value bytes. get and set decode the buffer through the header's
 * for_each. set rebuilds the whole buffer through assign_in_order, which sizes it with size_bytes
 * and fills it with put_field.
 */
#include "state/database/text_fields.h"

#include <array>
#include <cstring>
#include <vector>

#include "state/database/short_copy.h"

namespace tallyvane::database {

namespace {

// A length of 127 takes one byte, and 128 or 300 take two.
std::size_t size_bytes(std::size_t size) {
  std::size_t bytes = 1;
  while (size >= 0x80) {
    size >>= 7;
    ++bytes;
  }
  return bytes;
}

// Writes one field at `at`; returns the end of what it wrote.
char* put_field(char* at, TextField field, std::string_view value) {
  *at++ = static_cast<char>(field);
  std::size_t size = value.size();
  // 300 is written as 0xAC 0x02: the low seven bits with the high bit set, then the remaining
  // bits.
  while (size >= 0x80) {
    *at++ = static_cast<char>((size & 0x7f) | 0x80);
    size >>= 7;
  }
  *at++ = static_cast<char>(size);
  copy_short(at, value.data(), value.size());
  return at + value.size();
}

}  // namespace

std::optional<std::string_view> TextFields::get(TextField field) const {
  std::optional<std::string_view> found;
  for_each([&](TextField present, std::string_view value) {
    if (present == field) found = value;
  });
  return found;
}

void TextFields::set(TextField field, std::string_view value) {
  std::vector<std::pair<TextField, std::string_view>> values;
  bool placed = false;
  for_each([&](TextField present, std::string_view old_value) {
    // The new field goes before the first present field whose number is not less, and any old copy
    // is skipped, which keeps declaration order.
    if (!placed && field <= present) {
      values.emplace_back(field, value);
      placed = true;
    }
    if (present != field) values.emplace_back(present, old_value);
  });
  if (!placed) values.emplace_back(field, value);
  // The views point into the buffer that is about to be replaced.
  TextFields updated;
  updated.assign_in_order(values);
  bytes_ = std::move(updated.bytes_);
}

void TextFields::assign_in_order(std::span<const std::pair<TextField, std::string_view>> values) {
  std::size_t total = 0;
  for (const auto& [field, value] : values) total += 1 + size_bytes(value.size()) + value.size();
  // total is exact, so the callback fills every byte and returns that as the new size.
  bytes_.resize_and_overwrite(total, [&](char* data, std::size_t) {
    char* at = data;
    for (const auto& [field, value] : values) at = put_field(at, field, value);
    return total;
  });
}

}  // namespace tallyvane::database
