#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/database/record_fields.h"

namespace tallyvane::database {

using NumberList = std::vector<std::uint32_t>;

// One draw of any game. A record carries only the fields its game's table has;
// every other optional field stays absent and is left out of the JSON.
struct LotteryRecord {
  std::string period{};
  NumberList numbers{};
  std::optional<std::string> draw_date{};
  std::optional<NumberList> red_balls{};
  std::optional<std::uint32_t> blue_ball{};
  std::optional<NumberList> front_balls{};
  std::optional<NumberList> back_balls{};
#define TALLYVANE_DECLARE_TEXT_FIELD(name) std::optional<std::string> name{};
  TALLYVANE_RECORD_TEXT_FIELDS(TALLYVANE_DECLARE_TEXT_FIELD)
#undef TALLYVANE_DECLARE_TEXT_FIELD
};

// One entry of the game list.
struct LotteryType {
  std::string id{};
  std::string name{};
  std::uint64_t total_count = 0;
};

// One page of one game's draws.
struct PaginatedResult {
  std::vector<LotteryRecord> data{};
  std::uint64_t page = 0;
  std::uint64_t page_size = 0;
  std::uint64_t total = 0;
  std::uint64_t total_pages = 0;
};

// A text field of LotteryRecord: its JSON key (= its column name) and member.
struct TextField {
  std::string_view key;
  std::optional<std::string> LotteryRecord::*member;
};

// The text fields after `back_balls`, in declaration order.
std::span<const TextField> record_text_fields();
// The text field named `key`, or nullptr.
const TextField* find_text_field(std::string_view key);

// The writers append compact JSON, keys in declaration order, to `out`.
void serialize_lottery_record(const LotteryRecord& record, std::string& out);
void serialize_lottery_type(const LotteryType& entry, std::string& out);
// Writes the whole page into a new buffer; the page is released afterwards.
std::string serialize_paginated_result(PaginatedResult page);
// The answer of the game list: a JSON array of the entries, in list order.
std::string serialize_lottery_types(std::span<const LotteryType> entries);

}  // namespace tallyvane::database
