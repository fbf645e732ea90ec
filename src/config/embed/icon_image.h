#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace tallyvane::config::embed {

// Decodes the first image of an .ico file, which must be a 32 x 32 PNG, into
// raw RGBA rows from the top (4,096 bytes).
std::expected<std::vector<std::uint8_t>, std::string> first_icon_rgba(std::span<const std::uint8_t> ico);

}  // namespace tallyvane::config::embed
