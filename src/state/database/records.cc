#include "state/database/records.h"

#include <algorithm>
#include <array>

#include "state/database/json_text.h"

namespace tallyvane::database {

namespace {

constexpr std::size_t kInitialBuffer = 128;

// Everything a present text field writes before its value.
#define TALLYVANE_TEXT_FIELD_PREFIX(name) ",\"" #name "\":\"",
constexpr std::string_view kTextPrefixes[] = {TALLYVANE_RECORD_TEXT_FIELDS(TALLYVANE_TEXT_FIELD_PREFIX)};
#undef TALLYVANE_TEXT_FIELD_PREFIX
static_assert(std::size(kTextPrefixes) == kTextFieldCount);

constexpr std::size_t kMaxPrefix = std::ranges::max(kTextPrefixes, {}, &std::string_view::size).size();
// A text field of n bytes writes at most its prefix, 6n and a quote, and
// takes n + 2 bytes or more in the record's buffer: so many bytes of JSON per
// byte of the buffer bound it, without a walk through the fields.
constexpr std::size_t kTextBoundPerByte = std::max(JsonCursor::escaped_bound(1), (kMaxPrefix + 2) / 2);

// The same prefixes in slots of the cursor's padding, written by fixed-size
// copies: a kl8 record has 80 of them.
struct alignas(64) PaddedPrefix {  // one cache line each
  char bytes[JsonCursor::kPadding] = {};
  std::size_t size = 0;
};
constexpr std::array<PaddedPrefix, kTextFieldCount> kPaddedPrefixes = [] {
  std::array<PaddedPrefix, kTextFieldCount> slots;
  for (std::size_t i = 0; i < kTextFieldCount; ++i) {
    if (kTextPrefixes[i].size() > JsonCursor::kPadding) throw "a text field's key is longer than the padding";
    for (std::size_t k = 0; k < kTextPrefixes[i].size(); ++k) slots[i].bytes[k] = kTextPrefixes[i][k];
    slots[i].size = kTextPrefixes[i].size();
  }
  return slots;
}();

// Room for every key and punctuation outside the texts and the lists.
constexpr std::size_t kFixedBound = 160;

std::size_t list_bound(const NumberList& values) { return 2 + values.size() * (JsonCursor::kUintBound + 1); }
std::size_t list_bound(const std::optional<NumberList>& values) { return values ? list_bound(*values) : 0; }

std::size_t record_bound(const LotteryRecord& record) {
  std::size_t bound = kFixedBound + JsonCursor::kPadding + JsonCursor::escaped_bound(record.period.size()) +
                      list_bound(record.numbers) + list_bound(record.red_balls) + list_bound(record.front_balls) +
                      list_bound(record.back_balls);
  if (record.draw_date) bound += JsonCursor::escaped_bound(record.draw_date->size());
  return bound + kTextBoundPerByte * record.texts.byte_size();
}

void write_list(JsonCursor& out, const NumberList& values) {
  out.raw('[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != 0) out.raw(',');
    out.uint(values[i]);
  }
  out.raw(']');
}

void write_optional_list(JsonCursor& out, std::string_view key_prefix, const std::optional<NumberList>& values) {
  if (!values) return;
  out.raw(key_prefix);
  write_list(out, *values);
}

void write_record(JsonCursor& out, const LotteryRecord& record) {
  out.raw("{\"period\":\"");
  out.escaped(record.period);
  out.raw("\",\"numbers\":");
  write_list(out, record.numbers);
  if (record.draw_date) {
    out.raw(",\"draw_date\":\"");
    out.escaped(*record.draw_date);
    out.raw('"');
  }
  write_optional_list(out, ",\"red_balls\":", record.red_balls);
  if (record.blue_ball) {
    out.raw(",\"blue_ball\":");
    out.uint(*record.blue_ball);
  }
  write_optional_list(out, ",\"front_balls\":", record.front_balls);
  write_optional_list(out, ",\"back_balls\":", record.back_balls);
  record.texts.for_each([&out](TextField field, std::string_view value) {
    const PaddedPrefix& prefix = kPaddedPrefixes[static_cast<std::size_t>(field)];
    out.raw_padded(prefix.bytes, prefix.size);
    out.escaped(value);
    out.raw('"');
  });
  out.raw('}');
}

void append_uint_member(std::string& out, std::string_view key_prefix, std::uint64_t value) {
  append_bounded(out, key_prefix.size() + JsonCursor::kUintBound, [&](JsonCursor& cursor) {
    cursor.raw(key_prefix);
    cursor.uint(value);
  });
}

}  // namespace

void serialize_lottery_record(const LotteryRecord& record, std::string& out) {
  append_bounded(out, record_bound(record), [&record](JsonCursor& cursor) { write_record(cursor, record); });
}

void serialize_lottery_type(const LotteryType& entry, std::string& out) {
  out += "{\"id\":";
  append_json_string(out, entry.id);
  out += ",\"name\":";
  append_json_string(out, entry.name);
  append_uint_member(out, ",\"total_count\":", entry.total_count);
  out += '}';
}

std::string serialize_paginated_result(PaginatedResult page) {
  std::string out;
  out.reserve(kInitialBuffer);
  out += "{\"data\":[";
  for (std::size_t i = 0; i < page.data.size(); ++i) {
    if (i != 0) out += ',';
    serialize_lottery_record(page.data[i], out);
    // Records of one game are much alike: size the buffer for the whole page
    // from the first one, so a long page is not copied at every doubling.
    if (i == 0) out.reserve(out.size() * (page.data.size() + page.data.size() / 8) + kInitialBuffer);
  }
  append_uint_member(out, "],\"page\":", page.page);
  append_uint_member(out, ",\"page_size\":", page.page_size);
  append_uint_member(out, ",\"total\":", page.total);
  append_uint_member(out, ",\"total_pages\":", page.total_pages);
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
