#pragma once

#include <cstdint>
#include <expected>
#include <future>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/app_context.h"

namespace tallyvane::webview {

// The page's own origin: a URI scheme of ours, answered from the embedded
// assets. WebKit treats it as secure and CORS-enabled.
inline constexpr std::string_view kAssetScheme = "tallyvane";
inline constexpr std::string_view kAssetHost = "localhost";

// What the asset scheme answers for one request path.
struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::optional<std::string> content_security_policy;  // HTML pages only
};

// Decodes one plain brotli stream (no container).
std::expected<std::string, std::string> brotli_decompress(std::span<const std::uint8_t> stream);

// The MIME type the web view needs for a file, by its extension.
std::string_view content_type_for(std::string_view path);

// Answers `path` ("/index.html") from the asset table: the decompressed bytes,
// 404 for a path the table lacks, 500 for a stream that does not decode. An
// HTML page carries `policy` with its script hashes added to script-src. The
// layer's own scripts are user scripts, which the policy does not govern, so
// they need no source of their own.
AssetResponse serve_asset(const config::EmbeddedAssets& assets, std::string_view policy, std::string_view path);

// Every answer of the asset table, prepared once on a thread of its own that
// starts with the object, so that decompressing the page overlaps the
// display's and the web view's set-up instead of holding up each request on
// the main thread. `assets` must outlive the object.
class PreparedAssets {
 public:
  PreparedAssets(const config::EmbeddedAssets& assets, std::string policy);
  PreparedAssets(const PreparedAssets&) = delete;
  PreparedAssets& operator=(const PreparedAssets&) = delete;

  // What `serve_asset` answers for `path`; waits for the preparation the
  // first time. A prepared answer stays valid as long as the object.
  const AssetResponse& find(std::string_view path);
  // Whether `answer` is one of the table's prepared answers, which stay put;
  // the answer for a path outside the table is replaced by the next one.
  bool holds(const AssetResponse& answer) const { return &answer != &missing_; }

 private:
  using Answers = std::map<std::string, AssetResponse, std::less<>>;

  const config::EmbeddedAssets& assets_;
  std::string policy_;
  std::future<Answers> preparing_;
  std::optional<Answers> answers_;  // main thread only
  AssetResponse missing_;           // the latest answer for a path outside the table
};

}  // namespace tallyvane::webview
