/*
 * Assembles the application's start-up record from compiled-in constants: window, content security
 * policy, updater plugin settings, package description, icon, injected scripts and the main
 * window's permissions. Each helper builds one piece. or_throw turns a parse failure in any piece
 * into a runtime_error naming that piece, so build_app_context either returns a complete record or
 * throws.
 */
#include "config/app_context.h"

#include <fmt/format.h>

#include <stdexcept>

#include "config/build_settings.h"
#include "config/host_commands.h"

namespace tallyvane::config {

namespace {

constexpr std::string_view kIdentifier = "com.tallyvane.app";
constexpr std::string_view kPackageName = "kestrune";
constexpr std::string_view kDevServerUrl = "http://127.0.0.1:5173/";
constexpr std::string_view kFrontendDist = "../dist";
constexpr std::string_view kBundleIcon = "icons/icon.ico";
constexpr std::string_view kUpdateManifestPath = "/software/quarrin/{{target}}/latest.json";

// The loopback host admits the development server; ipc: and the IPC loopback
// host admit the window layer's command channel.
constexpr std::string_view kLoopbackSource = "http://127.0.0.1:*";
constexpr std::string_view kIpcLoopbackSource = "http://ipc.localhost";

struct Directive {
  std::string_view name;
  std::vector<std::string_view> sources;
};

// Each directive becomes its name followed by its space-separated sources, and directives are
// joined with '; ' with no trailing separator. The update server's base address appears in both
// connect-src and frame-src.
std::string content_security_policy() {
  const std::string_view update_server = build_settings::kUpdateBaseUrl;
  const Directive directives[] = {
      {"default-src", {"'self'"}},
      {"script-src", {"'self'", "'unsafe-inline'", "'unsafe-eval'"}},
      {"style-src", {"'self'", "'unsafe-inline'"}},
      {"img-src", {"'self'", "data:", "https:"}},
      {"font-src", {"'self'", "data:"}},
      {"connect-src", {"'self'", kLoopbackSource, "https:", "ipc:", kIpcLoopbackSource, update_server}},
      {"frame-src", {"'self'", update_server}},
  };
  std::vector<std::string> texts;
  for (const Directive& directive : directives)
    texts.push_back(fmt::format("{} {}", directive.name, fmt::join(directive.sources, " ")));
  return fmt::format("{}", fmt::join(texts, "; "));
}

template <typename T>
T or_throw(std::expected<T, std::string> value, std::string_view what) {
  if (!value) throw std::runtime_error(fmt::format("{}: {}", what, value.error()));
  return std::move(*value);
}

PermissionAuthority main_window_permissions() {
  // The manifests are used first to resolve the main capability and then moved into the authority,
  // so resolution must happen before the move.
  std::vector<PermissionManifest> manifests = build_manifests(host_command_manifests());
  Capability capability =
      or_throw(resolve_capability(manifests, main_capability_grants(), kMainWindowLabel), "main-capability");
  return PermissionAuthority(std::move(manifests), std::move(capability));
}

nlohmann::json updater_plugin_settings() {
  nlohmann::json updater = nlohmann::json::object();
  updater["endpoints"] =
      nlohmann::json::array({fmt::format("{}{}", build_settings::kUpdateBaseUrl, kUpdateManifestPath)});
  updater["pubkey"] = build_settings::kUpdatePubkey;
  return nlohmann::json::object({{"updater", std::move(updater)}});
}

}  // namespace

AppContext build_app_context(EmbeddedAssets assets) {
  AppConfig config{
      .product_name = std::string(kProductName),
      .version = std::string(build_settings::kVersion),
      .identifier = std::string(kIdentifier),
      .windows = {{.label = std::string(kMainWindowLabel),
                   .url = "index.html",
                   .title = std::string(kProductName),
                   .width = 1200.0,
                   .height = 800.0,
                   .min_width = 800.0,
                   .min_height = 600.0}},
      .content_security_policy = content_security_policy(),
      .dev_url = std::string(kDevServerUrl),
      .use_dev_server = build_settings::kUseDevServer,
      .frontend_dist = std::string(kFrontendDist),
      .bundle_icons = {std::string(kBundleIcon)},
      .plugins = updater_plugin_settings(),
      .inject_global_api = true,
  };
  PackageDescription package{
      .name = std::string(kProductName),
      .version = or_throw(parse_semantic_version(build_settings::kVersion), "package version"),
      .authors = "",
      .description = "",
      .package_name = std::string(kPackageName),
  };
  return AppContext{.config = std::move(config),
                    .package = std::move(package),
                    .default_window_icon = WindowIcon(DEFAULT_WINDOW_ICON),
                    .assets = std::move(assets),
                    .global_api_scripts = GLOBAL_API_SCRIPTS,
                    .permissions = main_window_permissions()};
}

AppContext app_context_thread_main(EmbeddedAssets assets) { return build_app_context(std::move(assets)); }

}  // namespace tallyvane::config
