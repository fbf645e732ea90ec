#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "state/database/record_fields.h"

namespace tallyvane::database {

// The text fields of a draw record after `back_balls`, in declaration order.
enum class TextField : std::uint8_t {
#define TALLYVANE_TEXT_FIELD_ENUM(name) name,
  TALLYVANE_RECORD_TEXT_FIELDS(TALLYVANE_TEXT_FIELD_ENUM)
#undef TALLYVANE_TEXT_FIELD_ENUM
};

inline constexpr std::size_t kTextFieldCount = static_cast<std::size_t>(TextField::special_prize_amount) + 1;

namespace detail {
#define TALLYVANE_TEXT_FIELD_KEY(name) #name,
inline constexpr std::string_view kTextFieldKeys[] = {TALLYVANE_RECORD_TEXT_FIELDS(TALLYVANE_TEXT_FIELD_KEY)};
#undef TALLYVANE_TEXT_FIELD_KEY
static_assert(std::size(kTextFieldKeys) == kTextFieldCount);
}  // namespace detail

// The field's name, which is both its JSON key and its column name.
constexpr std::string_view text_field_key(TextField field) {
  return detail::kTextFieldKeys[static_cast<std::size_t>(field)];
}

constexpr std::optional<TextField> find_text_field(std::string_view key) {
  for (std::size_t i = 0; i < kTextFieldCount; ++i) {
    if (detail::kTextFieldKeys[i] == key) return static_cast<TextField>(i);
  }
  return std::nullopt;
}

// The present text fields of one record. A record holds up to 81 of them
// and most games far fewer, so they live in one byte buffer, each as its
// field number, its length (base-128, low bits first) and its bytes, in
// declaration order; absent fields take no room at all. A page of a
// thousand kl8 draws is then a thousand small buffers and nothing else.
class TextFields {
 public:
  std::optional<std::string_view> get(TextField field) const;
  // Sets or replaces the field.
  void set(TextField field, std::string_view value);
  // Replaces every field by `values`, which must be in declaration order,
  // each field at most once. This is the row readers' path: one allocation,
  // sized exactly.
  void assign_in_order(std::span<const std::pair<TextField, std::string_view>> values);

  // The size of the buffer: each present field takes its value's bytes and
  // at least two more.
  std::size_t byte_size() const { return bytes_.size(); }

  // Calls visit(field, value) for each present field in declaration order.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    const char* at = bytes_.data();
    const char* const end = at + bytes_.size();
    while (at != end) {
      const auto field = static_cast<TextField>(*at++);
      const std::size_t size = read_size(at);
      visit(field, std::string_view(at, size));
      at += size;
    }
  }

 private:
  static std::size_t read_size(const char*& at) {
    std::size_t size = 0;
    for (unsigned shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(*at++);
      size |= static_cast<std::size_t>(byte & 0x7f) << shift;
      if (byte < 0x80) return size;
    }
  }

  std::string bytes_;
};

}  // namespace tallyvane::database
