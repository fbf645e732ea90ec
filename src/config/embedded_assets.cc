/*
 * Turns the generated tables into an EmbeddedAssets value. Each asset's brotli bytes are keyed by
 * path, the script hashes become global ones, and every HTML page gets an empty list of its own
 * hashes.
 */
#include "config/app_context.h"

namespace tallyvane::config {

namespace {

struct PageAsset {
  std::string_view path;
  std::span<const std::uint8_t> brotli;
};

// kPageAssets, kScriptHashes and kHtmlPages, generated from the built page.
#include "config/page_assets.inc"

}  // namespace

EmbeddedAssets embedded_assets() {
  EmbeddedAssets assets;
  for (const PageAsset& asset : kPageAssets) assets.assets.emplace(asset.path, asset.brotli);
  assets.global_script_hashes.assign(kScriptHashes.begin(), kScriptHashes.end());
  for (std::string_view page : kHtmlPages) assets.page_script_hashes.emplace(page, std::vector<std::string>{});
  return assets;
}

}  // namespace tallyvane::config
