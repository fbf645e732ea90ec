#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/permissions.h"
#include "config/semantic_version.h"

namespace tallyvane::config {

inline constexpr std::string_view kProductName = "Tallyvane";

struct WindowConfig {
  std::string label;
  std::string url;  // page path inside the embedded assets, without the leading "/"
  std::string title;
  double width = 0;
  double height = 0;
  double min_width = 0;
  double min_height = 0;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  std::string dev_url;          // the development server, always parsed
  bool use_dev_server = false;  // true only in a development build
  std::string frontend_dist;
  std::vector<std::string> bundle_icons;
  nlohmann::json plugins;  // {"updater": {"endpoints": [...], "pubkey": "..."}}
  bool inject_global_api = true;
};

struct PackageDescription {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// The built page: brotli streams keyed by absolute path ("/index.html").
// The bytes live in the program image; the record only refers to them.
struct EmbeddedAssets {
  std::map<std::string, std::span<const std::uint8_t>, std::less<>> assets;
  std::vector<std::string> global_script_hashes;  // 'sha256-...' sources for every page
  std::map<std::string, std::vector<std::string>, std::less<>> page_script_hashes;
};

inline constexpr std::size_t kWindowIconSide = 32;
inline constexpr std::size_t kWindowIconBytes = kWindowIconSide * kWindowIconSide * 4;
using WindowIcon = std::span<const std::uint8_t, kWindowIconBytes>;

// The first image of icons/icon.ico as raw RGBA rows from the top.
extern const std::array<std::uint8_t, kWindowIconBytes> DEFAULT_WINDOW_ICON;

// Injected in this order at document start of every page load: the host API
// (`hostApiObject`), then its "dialog", "shell" and "updater" members. Each is
// a NUL-terminated ASCII text.
extern const std::array<std::string_view, 4> GLOBAL_API_SCRIPTS;

struct AppContext {
  AppConfig config;
  PackageDescription package;
  WindowIcon default_window_icon;  // raw RGBA rows from the top
  EmbeddedAssets assets;
  std::array<std::string_view, 4> global_api_scripts;
  PermissionAuthority permissions;
};

// The embedded page as compiled into the program (library tallyvane_assets).
EmbeddedAssets embedded_assets();

// Assembles the whole record in one pass from compiled-in constants. Throws
// only if a compiled-in constant fails to parse, which ends the start-up thread.
AppContext build_app_context(EmbeddedAssets assets);

// Body of the start-up thread: builds the record from the assets it is handed.
AppContext app_context_thread_main(EmbeddedAssets assets);

}  // namespace tallyvane::config
