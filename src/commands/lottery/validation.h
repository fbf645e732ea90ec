#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "state/database/games.h"

// The checks that every query argument passes before it reaches data.db; the
// game code among them is later placed into SQL text as a table name.
namespace tallyvane::lottery {

inline constexpr std::size_t kMaxLotteryTypeBytes = 100;
inline constexpr std::uint64_t kMaxPageSize = 1000;
inline constexpr std::uint64_t kMaxPage = 100000;

// Empty, too long, a character outside letters, numbers, white space, "_" and
// "-", or not one of the seven game codes: the first rule broken is the answer.
// A code that passes is the game's.
std::expected<const database::Game*, std::string> validate_lottery_type(std::string_view lottery_type);

// A page size from 1 to 1000 and a page number of at most 100000 (0 allowed).
std::expected<void, std::string> validate_pagination(std::uint64_t page, std::uint64_t page_size);

}  // namespace tallyvane::lottery
