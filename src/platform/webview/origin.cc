#include "platform/webview/origin.h"

#include <fmt/format.h>
#include <glib.h>

#include <memory>

#include "platform/webview/asset_protocol.h"

namespace tallyvane::webview {

namespace {

// Lets the `unique_ptr` drop the GUri reference on every return path.
struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// ASCII only; other bytes pass unchanged.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::optional<std::string> origin_of(std::string_view uri) {
  // Copied to get the NUL-terminated text that `g_uri_parse` needs.
  std::string text(uri);
  std::unique_ptr<GUri, UriDeleter> parsed(g_uri_parse(text.c_str(), G_URI_FLAGS_SCHEME_NORMALIZE, nullptr));
  // Unparsable input such as "not a uri" has no origin.
  if (!parsed) return std::nullopt;
  const char* host = g_uri_get_host(parsed.get());
  if (host == nullptr || *host == '\0') return std::nullopt;
  std::string origin = fmt::format("{}://{}", lower(g_uri_get_scheme(parsed.get())), lower(host));
  // Normalisation fills in the scheme's default port; the origin leaves it out.
  int port = g_uri_get_port(parsed.get());
  bool default_port = (port == 80 && origin.starts_with("http:")) || (port == 443 && origin.starts_with("https:"));
  if (port != -1 && !default_port) origin += fmt::format(":{}", port);
  return origin;
}

std::string app_origin(const config::AppConfig& config) {
  // The dev address is reduced to its origin; if it cannot be parsed, the raw text is used.
  if (config.use_dev_server) return origin_of(config.dev_url).value_or(config.dev_url);
  return fmt::format("{}://{}", kAssetScheme, kAssetHost);
}

std::string window_url(const config::AppConfig& config, const config::WindowConfig& window) {
  if (config.use_dev_server) return config.dev_url;
  // The asset origin joined with the window's relative url, e.g. "<origin>/index.html".
  return fmt::format("{}/{}", app_origin(config), window.url);
}

// Exact text comparison: a host that only begins with the application's host, or another scheme,
// does not match.
bool is_app_page(std::string_view uri, std::string_view origin) {
  auto found = origin_of(uri);
  return found && *found == origin;
}

}  // namespace tallyvane::webview
