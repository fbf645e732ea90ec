#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/database/text_fields.h"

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
  TextFields texts{};  // total_sales to special_prize_amount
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

// The writers append compact JSON, keys in declaration order, to `out`.
void serialize_lottery_record(const LotteryRecord& record, std::string& out);
void serialize_lottery_type(const LotteryType& entry, std::string& out);
// Writes the whole page into a new buffer; the page is released afterwards.
std::string serialize_paginated_result(PaginatedResult page);
// The answer of the game list: a JSON array of the entries, in list order.
std::string serialize_lottery_types(std::span<const LotteryType> entries);

}  // namespace tallyvane::database
