#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace tallyvane::config::embed {

struct CompressedAsset {
  std::string path;  // "/assets/index-….js"
  std::vector<std::uint8_t> brotli;
};

struct PageTable {
  std::vector<CompressedAsset> assets;     // sorted by path
  std::vector<std::string> script_hashes;  // "'sha256-…'" of every script an HTML page loads
  std::vector<std::string> html_pages;     // paths of the HTML pages, each with no hashes of its own
};

// Reads every file below `dist`, compresses it (brotli, quality 11) and hashes
// the scripts that its HTML pages load by `src`.
std::expected<PageTable, std::string> build_page_table(const std::filesystem::path& dist);

// The table as C++ definitions for config/embedded_assets.cc.
std::string page_table_source(const PageTable& table);

}  // namespace tallyvane::config::embed
