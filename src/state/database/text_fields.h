#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/database/record_fields.h"

namespace tallyvane::database {

// The text fields of a draw record after `back_balls`, in declaration order.
enum class TextField : std::uint8_t {
#define TALLYVANE_TEXT_FIELD_ENUM(name) name,
  TALLYVANE_RECORD_TEXT_FIELDS(TALLYVANE_TEXT_FIELD_ENUM)
#undef TALLYVANE_TEXT_FIELD_ENUM
};

inline constexpr std::size_t kTextFieldCount = static_cast<std::size_t>(TextField::special_prize_amount) + 1;

// The field's name, which is both its JSON key and its column name.
std::string_view text_field_key(TextField field);
std::optional<TextField> find_text_field(std::string_view key);

// The present text fields of one record. A record holds up to 81 of them
// and most games far fewer, so they share one byte buffer instead of each
// carrying a string of its own; absent fields take no room at all.
class TextFields {
 public:
  std::optional<std::string_view> get(TextField field) const;
  // Sets or replaces the field.
  void set(TextField field, std::string_view value);
  // Replaces every field by `values`, which must be in declaration order,
  // each field at most once. This is the row readers' path: one allocation
  // per buffer and no per-field bookkeeping.
  void assign_in_order(std::span<const std::pair<TextField, std::string_view>> values);

  // Calls visit(field, value) for each present field in declaration order.
  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (const Entry& entry : entries_) {
      visit(entry.field, std::string_view(bytes_).substr(entry.begin, entry.size));
    }
  }

 private:
  struct Entry {
    TextField field;
    std::uint32_t begin;
    std::uint32_t size;
  };
  std::string bytes_;
  std::vector<Entry> entries_;  // sorted by field
};

}  // namespace tallyvane::database
