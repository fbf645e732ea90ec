#include "state/database/records.h"

#include <array>

#include "state/database/json_text.h"

namespace tallyvane::database {

namespace {

#define TALLYVANE_TEXT_FIELD_ENTRY(name) TextField{#name, &LotteryRecord::name},
constexpr TextField kTextFields[] = {TALLYVANE_RECORD_TEXT_FIELDS(TALLYVANE_TEXT_FIELD_ENTRY)};
#undef TALLYVANE_TEXT_FIELD_ENTRY

void append_key(std::string& out, std::string_view key) {
  out += ",\"";
  out += key;
  out += "\":";
}

void append_number_list(std::string& out, const NumberList& values) {
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out += ',';
    append_json_uint(out, values[i]);
  }
  out += ']';
}

void append_optional_list(std::string& out, std::string_view key, const std::optional<NumberList>& values) {
  if (!values) return;
  append_key(out, key);
  append_number_list(out, *values);
}

}  // namespace

std::span<const TextField> record_text_fields() { return kTextFields; }

const TextField* find_text_field(std::string_view key) {
  for (const TextField& field : kTextFields) {
    if (field.key == key) return &field;
  }
  return nullptr;
}

void serialize_lottery_record(const LotteryRecord& record, std::string& out) {
  out += "{\"period\":";
  append_json_string(out, record.period);
  out += ",\"numbers\":";
  append_number_list(out, record.numbers);
  if (record.draw_date) {
    append_key(out, "draw_date");
    append_json_string(out, *record.draw_date);
  }
  append_optional_list(out, "red_balls", record.red_balls);
  if (record.blue_ball) {
    append_key(out, "blue_ball");
    append_json_uint(out, *record.blue_ball);
  }
  append_optional_list(out, "front_balls", record.front_balls);
  append_optional_list(out, "back_balls", record.back_balls);
  for (const TextField& field : kTextFields) {
    const auto& value = record.*field.member;
    if (!value) continue;
    append_key(out, field.key);
    append_json_string(out, *value);
  }
  out += '}';
}

void serialize_lottery_type(const LotteryType& entry, std::string& out) {
  out += "{\"id\":";
  append_json_string(out, entry.id);
  out += ",\"name\":";
  append_json_string(out, entry.name);
  out += ",\"total_count\":";
  append_json_uint(out, entry.total_count);
  out += '}';
}

namespace {
constexpr std::size_t kInitialBuffer = 128;
}

std::string serialize_paginated_result(PaginatedResult page) {
  std::string out;
  out.reserve(kInitialBuffer);
  out += "{\"data\":[";
  for (std::size_t i = 0; i < page.data.size(); ++i) {
    if (i != 0) out += ',';
    serialize_lottery_record(page.data[i], out);
  }
  out += "],\"page\":";
  append_json_uint(out, page.page);
  out += ",\"page_size\":";
  append_json_uint(out, page.page_size);
  out += ",\"total\":";
  append_json_uint(out, page.total);
  out += ",\"total_pages\":";
  append_json_uint(out, page.total_pages);
  out += '}';
  return out;
}

std::string serialize_lottery_types(std::span<const LotteryType> entries) {
  std::string out;
  out.reserve(kInitialBuffer);
  out += '[';
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i != 0) out += ',';
    serialize_lottery_type(entries[i], out);
  }
  out += ']';
  return out;
}

}  // namespace tallyvane::database
