#include "config/app_context.h"

namespace tallyvane::config {

namespace {
// FIXME: placeholder until the configuration lands.
constexpr std::array<std::uint8_t, kWindowIconSide * kWindowIconSide * 4> kBlankIcon{};
}  // namespace

AppContext build_app_context(EmbeddedAssets assets) {
  AppContext context{.config = {},
                     .package = {},
                     .default_window_icon = WindowIcon(kBlankIcon),
                     .assets = std::move(assets),
                     .global_api_scripts = {},
                     .permissions = {}};
  context.config.product_name = "Tallyvane";
  context.config.version = "0.0.8";
  context.config.identifier = "com.tallyvane.app";
  context.config.windows.push_back(
      {.label = "main", .url = "index.html", .title = "Tallyvane", .width = 1200, .height = 800, .min_width = 800, .min_height = 600});
  return context;
}

AppContext app_context_thread_main(EmbeddedAssets assets) { return build_app_context(std::move(assets)); }

EmbeddedAssets embedded_assets() { return {}; }

}  // namespace tallyvane::config
