#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tallyvane::config::embed {

std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& file);

std::expected<void, std::string> write_file(const std::filesystem::path& file, std::string_view text);

// "27,12,…" with a line break every few dozen bytes.
std::string byte_list(std::span<const std::uint8_t> bytes);

// A C++ string literal of a path or hash text (quotes and backslashes escaped).
std::string string_literal(std::string_view text);

// A raw string literal; fails when the text holds its closing delimiter.
std::expected<std::string, std::string> raw_string_literal(std::string_view text);

// "constexpr std::array<std::string_view, N> name{{…}};"
std::string string_array(std::string_view name, std::span<const std::string> texts);

}  // namespace tallyvane::config::embed
