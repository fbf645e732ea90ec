/*
 * Turns files and byte data into C++ source text for the generated tables. It provides whole-file
 * binary reads and writes, byte arrays as comma lists, and quoted or raw string literals. Each
 * fallible step returns std::expected with a message that names the file, so a generator can stop
 * at the first failure.
 */
#include "config/embed/source_text.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

namespace tallyvane::config::embed {

namespace {
constexpr std::string_view kRawDelimiter = "tallyvane_embed";
constexpr std::size_t kBytesPerLine = 32;
}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("{}: cannot open", file.string()));
  // The iterators read until end of file, and reaching the end is no error. Only bad() afterwards
  // tells a failed read from a short file.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(fmt::format("{}: read failed", file.string()));
  return bytes;
}

std::expected<void, std::string> write_file(const std::filesystem::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing before the check flushes the buffer, so a failure during that final flush also shows
  // up in the stream state.
  out.close();
  if (!out) return std::unexpected(fmt::format("{}: write failed", file.string()));
  return {};
}

std::string byte_list(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Each byte takes at most three digits plus a comma, and there is one line break per 32 bytes
  // plus a last one.
  out.reserve(bytes.size() * 4 + bytes.size() / kBytesPerLine + 1);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    fmt::format_to(std::back_inserter(out), "{},", bytes[i]);
    // Breaks fall after every 32nd byte and after the last. For 40 bytes that means after index 31
    // and index 39. An empty span gives an empty string.
    if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == bytes.size()) out += '\n';
  }
  return out;
}

std::string string_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::expected<std::string, std::string> raw_string_literal(std::string_view text) {
  // The literal ends at the first `)tallyvane_embed"` it contains, so text holding that sequence
  // would end the literal early.
  if (text.find(fmt::format("){}\"", kRawDelimiter)) != std::string_view::npos)
    return std::unexpected("the text holds the raw literal's closing delimiter");
  return fmt::format("R\"{0}({1}){0}\"", kRawDelimiter, text);
}

std::string string_array(std::string_view name, std::span<const std::string> texts) {
  std::string out = fmt::format("constexpr std::array<std::string_view, {}> {}{{{{\n", texts.size(), name);
  for (const std::string& text : texts) out += fmt::format("    {},\n", string_literal(text));
  return out + "}};\n\n";
}

}  // namespace tallyvane::config::embed
