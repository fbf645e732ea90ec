/*
 * Tests the asset scheme's answers against the embedded table: decompression and MIME type per
 * path, the policy header that only HTML pages carry, 404 and 500 refusals, and that
 * PreparedAssets answers exactly what serve_asset does. A small brotli helper builds the
 * compressed streams from plain text, and Site bundles them into an EmbeddedAssets table with
 * global and per-page script hashes. The last test runs the same checks over the program's real
 * embedded page and policy.
 */
#include "platform/webview/asset_protocol.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <vector>

namespace tallyvane::webview {
namespace {

// Compresses `text` with the default quality and window, so each test can compare a decompressed
// body with the text it started from.
std::vector<std::uint8_t> brotli(std::string_view text) {
  // The buffer gets the encoder's worst-case size plus 16 spare bytes; `size` passes that capacity
  // in and comes back as the bytes written, which the resize keeps.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// Holds a script-src with no hashes, so the tests can see where serve_asset appends the global and
// per-page hashes.
constexpr std::string_view kPolicy = "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self'";

struct Site {
  std::string html = "<!doctype html><script type=\"module\" src=\"/assets/app.js\"></script>";
  // A 200,000-byte script checks that a large body survives decompression byte for byte.
  std::string script = std::string(200'000, 'x') + "console.log('\xe4\xb8\xad');";
  std::string style = "body{}";
  // The same `html_br` stream serves two paths below, so the two pages differ only in their
  // page_script_hashes entries.
  std::vector<std::uint8_t> html_br = brotli(html), script_br = brotli(script), style_br = brotli(style);
  std::vector<std::uint8_t> broken = {0x1b, 0xff, 0x00};
  // "/index.html" has an empty per-page list and "/other.html" one hash, so the first page gets
  // only the global hash and the second gets both.
  config::EmbeddedAssets assets{.assets = {{"/index.html", html_br},
                                           {"/assets/app.js", script_br},
                                           {"/assets/app.css", style_br},
                                           {"/other.html", html_br},
                                           {"/broken.js", broken}},
                                .global_script_hashes = {"'sha256-AAAA'"},
                                .page_script_hashes = {{"/index.html", {}}, {"/other.html", {"'sha256-BBBB'"}}}};
};

TEST(AssetProtocol, ServesEveryAssetDecompressedWithItsType) {
  Site site;
  struct Case {
    const char* path;
    const std::string& body;
    const char* type;
  };
  const Case cases[] = {{"/index.html", site.html, "text/html"},
                        {"/assets/app.js", site.script, "text/javascript"},
                        {"/assets/app.css", site.style, "text/css"}};
  for (const auto& c : cases) {
    auto response = serve_asset(site.assets, kPolicy, c.path);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.content_type, c.type) << c.path;
    EXPECT_EQ(response.body, c.body) << c.path;
    // Only the text/html case may carry a policy; the script and style answers must have none.
    EXPECT_EQ(response.content_security_policy.has_value(), c.type == std::string_view("text/html")) << c.path;
  }
}

TEST(AssetProtocol, HtmlPagesCarryThePolicyWithTheirScriptHashes) {
  Site site;
  // Global hashes come first, then the page's own, each appended after the sources script-src
  // already had.
  EXPECT_EQ(serve_asset(site.assets, kPolicy, "/index.html").content_security_policy,
            "default-src 'self'; script-src 'self' 'unsafe-inline' 'sha256-AAAA'; style-src 'self'");
  EXPECT_EQ(serve_asset(site.assets, kPolicy, "/other.html").content_security_policy,
            "default-src 'self'; script-src 'self' 'unsafe-inline' 'sha256-AAAA' 'sha256-BBBB'; style-src 'self'");
  // With an empty policy an HTML page is served with no Content-Security-Policy at all, not an
  // empty one.
  EXPECT_FALSE(serve_asset(site.assets, "", "/index.html").content_security_policy.has_value());
}

TEST(AssetProtocol, RefusesUnknownPathsAndBrokenStreams) {
  Site site;
  for (const char* path :
       {"/", "/missing.js", "/INDEX.HTML", "index.html", "/assets/app.js/", "/assets/../index.html"}) {
    auto response = serve_asset(site.assets, kPolicy, path);
    EXPECT_EQ(response.status, 404) << path;
    EXPECT_FALSE(response.content_security_policy.has_value());
  }
  // A stream that fails to decode gives 500, not 404.
  EXPECT_EQ(serve_asset(site.assets, kPolicy, "/broken.js").status, 500);
  auto truncated = site.script_br;
  // Half of a valid stream must be reported as an error by brotli_decompress.
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(brotli_decompress(truncated).has_value());
}

// Prepared ahead, the table answers exactly what a request served on the spot
// gets, broken streams and unknown paths included; a miss leaves the table's
// answers where they were.
TEST(AssetProtocol, PreparedAnswersEqualThoseServedOnTheSpot) {
  Site site;
  PreparedAssets prepared(site.assets, std::string(kPolicy));
  // The reference taken before the loop is checked after it, to show that misses in between leave
  // the table's answers where they were.
  const AssetResponse& page = prepared.find("/index.html");
  for (const char* path : {"/index.html", "/assets/app.js", "/assets/app.css", "/other.html", "/broken.js",
                           "/missing.js", "/INDEX.HTML", "/", "/assets/app.css"}) {
    const AssetResponse& answer = prepared.find(path);
    const AssetResponse expected = serve_asset(site.assets, kPolicy, path);
    EXPECT_EQ(answer.status, expected.status) << path;
    EXPECT_EQ(answer.content_type, expected.content_type) << path;
    EXPECT_EQ(answer.body, expected.body) << path;
    EXPECT_EQ(answer.content_security_policy, expected.content_security_policy) << path;
    // holds() must be true exactly for the paths in the table, including "/broken.js" whose answer
    // is a 500; misses are answered through the replaceable `missing_`.
    EXPECT_EQ(prepared.holds(answer), site.assets.assets.contains(std::string_view(path))) << path;
  }
  EXPECT_EQ(&prepared.find("/index.html"), &page);
  EXPECT_EQ(page.body, site.html);
}

TEST(AssetProtocol, ContentTypeByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b.HTML", "text/html"},
      {"/x.mjs", "text/javascript"},
      {"/x.svg", "image/svg+xml"},
      {"/x.woff2", "font/woff2"},
      {"/x.png", "image/png"},
      {"/x.json", "application/json"},
      {"/x.tar.gz", "application/octet-stream"},
      {"/noext", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  // The expected types show matching on the last extension of the last path segment,
  // case-insensitively: ".tar.gz" ends in an unlisted ".gz", and "/dir.js/file" has no extension
  // in its final segment.
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
}  // namespace tallyvane::webview

namespace tallyvane::webview {
namespace {

// The program's own page, as the window is served it.
TEST(AssetProtocol, ServesTheEmbeddedPageWithThePolicyAndTheBundleHash) {
  // Built from the embedded assets, this record holds the policy and hashes the window is actually
  // served with.
  const config::AppContext context = config::build_app_context(config::embedded_assets());
  const std::string& policy = context.config.content_security_policy;
  // Exactly one global hash is expected, so the expected policy below appends a single source.
  ASSERT_EQ(context.assets.global_script_hashes.size(), 1u);
  const std::string& hash = context.assets.global_script_hashes[0];

  auto page = serve_asset(context.assets, policy, "/index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.content_type, "text/html");
  const std::string sources = "script-src 'self' 'unsafe-inline' 'unsafe-eval'";
  ASSERT_NE(policy.find(sources + "; "), std::string::npos) << policy;
  std::string expected = policy;
  // The expected header is the configured policy with the hash appended right after the existing
  // script-src sources, the rest unchanged.
  expected.replace(expected.find(sources), sources.size(), sources + " " + hash);
  EXPECT_EQ(page.content_security_policy, expected);
  EXPECT_TRUE(page.content_security_policy->starts_with(
      "default-src 'self'; script-src 'self' 'unsafe-inline' 'unsafe-eval' 'sha256-"));

  for (const auto& [path, stream] : context.assets.assets) {
    auto served = serve_asset(context.assets, policy, path);
    EXPECT_EQ(served.status, 200) << path;
    EXPECT_EQ(served.body, brotli_decompress(stream).value()) << path;
    // Every embedded stream must decode and be served with 200, and only the ".html" paths carry a
    // policy.
    EXPECT_EQ(served.content_security_policy.has_value(), path.ends_with(".html")) << path;
  }
  EXPECT_EQ(serve_asset(context.assets, policy, "/favicon.ico").status, 404);
}

}  // namespace
}  // namespace tallyvane::webview
