#include "state/database/text_fields.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tallyvane::database {

namespace {

#define TALLYVANE_TEXT_FIELD_KEY(name) #name,
constexpr std::array<std::string_view, kTextFieldCount> kKeys = {
    TALLYVANE_RECORD_TEXT_FIELDS(TALLYVANE_TEXT_FIELD_KEY)};
#undef TALLYVANE_TEXT_FIELD_KEY

}  // namespace

std::string_view text_field_key(TextField field) { return kKeys[static_cast<std::size_t>(field)]; }

std::optional<TextField> find_text_field(std::string_view key) {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    if (kKeys[i] == key) return static_cast<TextField>(i);
  }
  return std::nullopt;
}

std::optional<std::string_view> TextFields::get(TextField field) const {
  auto entry = std::lower_bound(entries_.begin(), entries_.end(), field,
                                [](const Entry& e, TextField f) { return e.field < f; });
  if (entry == entries_.end() || entry->field != field) return std::nullopt;
  return std::string_view(bytes_).substr(entry->begin, entry->size);
}

void TextFields::set(TextField field, std::string_view value) {
  const Entry entry{field, static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(value.size())};
  bytes_.append(value);
  if (entries_.empty() || entries_.back().field < field) {
    entries_.push_back(entry);
    return;
  }
  auto at = std::lower_bound(entries_.begin(), entries_.end(), field,
                             [](const Entry& e, TextField f) { return e.field < f; });
  // A replaced value's old bytes stay in the buffer unused; replacing is rare.
  if (at != entries_.end() && at->field == field) {
    *at = entry;
  } else {
    entries_.insert(at, entry);
  }
}

void TextFields::assign_in_order(std::span<const std::pair<TextField, std::string_view>> values) {
  std::size_t total = 0;
  for (const auto& [field, value] : values) total += value.size();
  entries_.clear();
  entries_.reserve(values.size());
  bytes_.resize_and_overwrite(total, [&](char* data, std::size_t) {
    std::uint32_t at = 0;
    for (const auto& [field, value] : values) {
      if (!value.empty()) std::memcpy(data + at, value.data(), value.size());
      entries_.push_back({field, at, static_cast<std::uint32_t>(value.size())});
      at += static_cast<std::uint32_t>(value.size());
    }
    return total;
  });
}

}  // namespace tallyvane::database
