#include "config/embed/page_table.h"

#include <brotli/encode.h>
#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "config/embed/source_text.h"

namespace tallyvane::config::embed {

namespace fs = std::filesystem;

namespace {

std::expected<std::vector<std::uint8_t>, std::string> compress(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(), bytes.data(),
                             &size, out.data()))
    return std::unexpected("brotli compression failed");
  out.resize(size);
  return out;
}

std::string script_hash(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, bytes.data(), bytes.size());
  char base64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(base64, sizeof base64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return fmt::format("'sha256-{}'", base64);
}

// The `src` values of the <script> tags of an HTML text.
std::vector<std::string> script_sources(std::string_view html) {
  std::vector<std::string> sources;
  for (std::size_t at = html.find("<script"); at != std::string_view::npos; at = html.find("<script", at + 1)) {
    std::string_view tag = html.substr(at, html.find('>', at) - at);
    std::size_t attribute = tag.find("src=");
    while (attribute != std::string_view::npos && !std::isspace(static_cast<unsigned char>(tag[attribute - 1])))
      attribute = tag.find("src=", attribute + 1);
    if (attribute == std::string_view::npos || attribute + 5 >= tag.size()) continue;
    const char quote = tag[attribute + 4];
    const std::size_t start = attribute + 5;
    const std::size_t end = tag.find(quote, start);
    if ((quote != '"' && quote != '\'') || end == std::string_view::npos) continue;
    sources.emplace_back(tag.substr(start, end - start));
  }
  return sources;
}

std::string asset_path(const fs::path& dist, const fs::path& file) {
  return "/" + file.lexically_relative(dist).generic_string();
}

// A script source as an asset path: absolute ones as they are, relative ones
// below the page's folder; addresses of other origins are not ours to hash.
std::optional<std::string> script_asset_path(std::string_view page, std::string_view source) {
  if (source.find("://") != std::string_view::npos || source.starts_with("//")) return std::nullopt;
  if (source.starts_with("/")) return std::string(source);
  std::string_view folder = page.substr(0, page.rfind('/') + 1);
  return fs::path(fmt::format("{}{}", folder, source)).lexically_normal().generic_string();
}

}  // namespace

std::expected<PageTable, std::string> build_page_table(const fs::path& dist) {
  if (sodium_init() < 0) return std::unexpected("libsodium failed to initialise");
  std::error_code error;
  if (!fs::is_directory(dist, error)) return std::unexpected(fmt::format("{}: not a directory", dist.string()));

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(dist))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::ranges::sort(files);

  PageTable table;
  std::map<std::string, std::vector<std::uint8_t>> plain;
  for (const fs::path& file : files) {
    auto bytes = read_file(file);
    if (!bytes) return std::unexpected(bytes.error());
    auto brotli = compress(*bytes);
    if (!brotli) return std::unexpected(fmt::format("{}: {}", file.string(), brotli.error()));
    std::string path = asset_path(dist, file);
    table.assets.push_back({.path = path, .brotli = std::move(*brotli)});
    plain.emplace(std::move(path), std::move(*bytes));
  }

  std::set<std::string> hashed;
  for (const auto& [path, bytes] : plain) {
    if (!path.ends_with(".html")) continue;
    table.html_pages.push_back(path);
    for (const std::string& source :
         script_sources(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
      auto script = script_asset_path(path, source);
      if (!script || !hashed.insert(*script).second) continue;
      auto found = plain.find(*script);
      if (found == plain.end())
        return std::unexpected(fmt::format("{} loads {:?}, which the built page does not contain", path, source));
      table.script_hashes.push_back(script_hash(found->second));
    }
  }
  return table;
}

std::string page_table_source(const PageTable& table) {
  std::string out = "// Generated from the built page; do not edit.\n\n";
  for (std::size_t i = 0; i < table.assets.size(); ++i)
    out += fmt::format("alignas(16) constexpr std::uint8_t kAsset{}[] = {{\n{}}};\n\n", i,
                       byte_list(table.assets[i].brotli));
  out += fmt::format("constexpr std::array<PageAsset, {}> kPageAssets{{{{\n", table.assets.size());
  for (std::size_t i = 0; i < table.assets.size(); ++i)
    out += fmt::format("    {{{}, kAsset{}}},\n", string_literal(table.assets[i].path), i);
  out += "}};\n\n";
  out += string_array("kScriptHashes", table.script_hashes);
  out += string_array("kHtmlPages", table.html_pages);
  return out;
}

}  // namespace tallyvane::config::embed
