// parse_number_list against a general JSON reader: the stored text is a list
// exactly when it is a JSON array of whole numbers that fit in 32 bits, and
// the list written back out reads as the same values.
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "state/database/number_list.h"

namespace {

using tallyvane::database::NumberList;
using tallyvane::database::parse_number_list;

// What a general reader makes of the text; empty for anything but an array of
// unsigned 32-bit numbers. Neither a byte-order mark nor a NUL byte is JSON
// white space, but this reader skips the one and stops at the other.
NumberList reference_list(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF") || text.find('\0') != std::string_view::npos) return {};
  auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!document.is_array()) return {};
  NumberList values;
  for (const auto& item : document) {
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) return {};
    values.push_back(static_cast<std::uint32_t>(item.get<std::uint64_t>()));
  }
  return values;
}

std::string written(const NumberList& values) {
  std::string text = "[";
  for (std::size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + std::to_string(values[i]);
  return text + "]";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  NumberList values = parse_number_list(text);
  FUZZ_CHECK(values == reference_list(text));
  FUZZ_CHECK(parse_number_list(written(values)) == values);
  FUZZ_CHECK(parse_number_list(std::nullopt).empty());
  return 0;
}
