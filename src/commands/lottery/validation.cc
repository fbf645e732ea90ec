/*
 * Checks a query's lottery type and pagination before any data is read, and answers the first
 * broken rule as its message text. A type is tested in a fixed order: empty, its length in bytes,
 * each decoded UTF-8 character, and last a lookup among the known games. Pagination checks the
 * page size before the page number.
 */
#include "commands/lottery/validation.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tallyvane::lottery {

namespace {

constexpr auto kEmpty = "Lottery type cannot be empty";
constexpr auto kTooLong = "Lottery type is too long";
constexpr auto kInvalidCharacters = "Lottery type contains invalid characters";
constexpr auto kInvalidType = "Invalid lottery type: {}";
constexpr auto kPageSizeZero = "Page size cannot be zero";
constexpr auto kPageSizeTooLarge = "Page size cannot exceed {}";
constexpr auto kPageTooLarge = "Page number cannot exceed {}";

// Allows letters and white space by their Unicode properties, and numbers in the Nd, Nl and No
// categories, so "Ⅻ½٣" passes this test.
bool is_allowed_character(UChar32 c) {
  if (c == '_' || c == '-') return true;
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) return true;
  switch (u_charType(c)) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

bool has_only_allowed_characters(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    // A malformed UTF-8 sequence decodes to a negative value and is rejected; a NUL byte decodes
    // to 0, which no rule allows.
    U8_NEXT(bytes, i, length, c);
    if (c < 0 || !is_allowed_character(c)) return false;
  }
  return true;
}

}  // namespace

std::expected<const database::Game*, std::string> validate_lottery_type(std::string_view lottery_type) {
  if (lottery_type.empty()) return std::unexpected(std::string(kEmpty));
  // The limit counts bytes, not characters: 34 copies of "双" take 102 bytes and fail here, while
  // 33 copies take 99 and pass.
  if (lottery_type.size() > kMaxLotteryTypeBytes) return std::unexpected(std::string(kTooLong));
  if (!has_only_allowed_characters(lottery_type)) return std::unexpected(std::string(kInvalidCharacters));
  // A null result from find_game falls through to the invalid type message.
  if (const database::Game* game = database::find_game(lottery_type)) return game;
  return std::unexpected(fmt::format(kInvalidType, lottery_type));
}

std::expected<void, std::string> validate_pagination(std::uint64_t page, std::uint64_t page_size) {
  // The size is checked first, so page 100001 with size 0 is reported as a zero size.
  if (page_size == 0) return std::unexpected(std::string(kPageSizeZero));
  if (page_size > kMaxPageSize) return std::unexpected(fmt::format(kPageSizeTooLarge, kMaxPageSize));
  if (page > kMaxPage) return std::unexpected(fmt::format(kPageTooLarge, kMaxPage));
  return {};
}

}  // namespace tallyvane::lottery
