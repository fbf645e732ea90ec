/*
 * Checks the start-up record built from empty assets: identity, window size, package fields, the
 * exact policy text, the updater entry, the icon pixels and the injected scripts. It also checks
 * the parser for semantic version text. All record tests share one record.
 */
#include "config/app_context.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "config/build_settings.h"

namespace tallyvane::config {
namespace {

const AppContext& context() {
  // A function-local static builds the record on first call, and every test then reads that same
  // instance.
  static const AppContext built = build_app_context({});
  return built;
}

TEST(AppContext, IdentityWindowAndPackage) {
  const AppConfig& config = context().config;
  EXPECT_EQ(config.product_name, "Tallyvane");
  // This expected text must match build_settings::kVersion, so changing the build version changes
  // this test.
  EXPECT_EQ(config.version, "0.0.8");
  EXPECT_EQ(config.identifier, "com.tallyvane.app");
  ASSERT_EQ(config.windows.size(), 1u);
  const WindowConfig& main = config.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Tallyvane");
  EXPECT_EQ(main.width, 1200.0);
  EXPECT_EQ(main.height, 800.0);
  EXPECT_EQ(main.min_width, 800.0);
  EXPECT_EQ(main.min_height, 600.0);
  EXPECT_EQ(config.dev_url, "http://127.0.0.1:5173/");
  EXPECT_EQ(config.use_dev_server, build_settings::kUseDevServer);
  EXPECT_EQ(config.frontend_dist, "../dist");
  EXPECT_EQ(config.bundle_icons, std::vector<std::string>{"icons/icon.ico"});
  EXPECT_TRUE(config.inject_global_api);

  const PackageDescription& package = context().package;
  EXPECT_EQ(package.name, "Tallyvane");
  // The parsed package version keeps empty pre-release and build strings.
  EXPECT_EQ(package.version, (SemanticVersion{.major = 0, .minor = 0, .patch = 8, .pre_release = "", .build = ""}));
  EXPECT_EQ(package.authors, "");
  EXPECT_EQ(package.description, "");
  EXPECT_EQ(package.package_name, "kestrune");
}

TEST(AppContext, ContentSecurityPolicyListsTheSevenDirectivesInOrder) {
  const std::string update = std::string(build_settings::kUpdateBaseUrl);
  // The policy text is compared whole, so any change to a directive, a source or their order
  // breaks this test.
  EXPECT_EQ(context().config.content_security_policy,
            "default-src 'self'; script-src 'self' 'unsafe-inline' 'unsafe-eval'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: https:; font-src 'self' data:; "
            "connect-src 'self' http://127.0.0.1:* https: ipc: http://ipc.localhost " +
                update + "; frame-src 'self' " + update);
}

TEST(AppContext, UpdaterEntryNamesTheManifestAddressAndKey) {
  const nlohmann::json& plugins = context().config.plugins;
  ASSERT_EQ(plugins.size(), 1u);
  const nlohmann::json expected = {
      {"endpoints", {std::string(build_settings::kUpdateBaseUrl) + "/software/quarrin/{{target}}/latest.json"}},
      {"pubkey", std::string(build_settings::kUpdatePubkey)}};
  EXPECT_EQ(plugins.at("updater"), expected);
  // The base64 of a 114-byte minisign public-key file.
  EXPECT_EQ(plugins["updater"]["pubkey"].get<std::string>().size(), 152u);
}

TEST(AppContext, WindowIconIsTheFirstImageOfTheIcon) {
  const WindowIcon icon = context().default_window_icon;
  // Rows are 32 pixels of 4 bytes with alpha last, so the centre pixel (16, 16) is byte (16 * 32 +
  // 16) * 4 + 3 = 2115.
  auto alpha = [&](std::size_t x, std::size_t y) { return icon[(y * kWindowIconSide + x) * 4 + 3]; };
  // Equal pointers show that the record refers to the compiled-in array rather than to a copy.
  EXPECT_EQ(icon.data(), DEFAULT_WINDOW_ICON.data());
  // The tile leaves the corners transparent and covers the centre.
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 16), 255);
}

TEST(AppContext, InjectedScriptsAreOursInOrder) {
  const auto& scripts = context().global_api_scripts;
  const std::string_view defines[] = {"'hostApiObject'", "'dialog'", "'shell'", "'updater'"};
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    // Each script view must point into GLOBAL_API_SCRIPTS itself, in the same order.
    EXPECT_EQ(scripts[i].data(), GLOBAL_API_SCRIPTS[i].data());
    EXPECT_NE(scripts[i].find(defines[i]), std::string_view::npos) << i;
    EXPECT_TRUE(std::ranges::all_of(scripts[i], [](char c) { return static_cast<unsigned char>(c) < 0x80; })) << i;
    // Reading one byte past the view's end relies on the NUL terminator promised for each script.
    EXPECT_EQ(scripts[i].data()[scripts[i].size()], '\0') << i;
  }
  // The placeholder must not remain in the host script, and the app command list must appear in
  // it.
  EXPECT_EQ(scripts[0].find("/*@CORE_COMMANDS@*/"), std::string_view::npos);
  EXPECT_NE(scripts[0].find(R"("app": ["app_hide", )"), std::string_view::npos);
}

// Unlike parse_version in the update code, this parser keeps pre-release and build as text. It
// rejects a leading v, a trailing space, a fourth part and any number past 64 bits.
TEST(SemanticVersion, Parses) {
  const struct {
    std::string_view text;
    std::optional<SemanticVersion> expected;
  } cases[] = {
      {"0.0.8", SemanticVersion{.major = 0, .minor = 0, .patch = 8, .pre_release = "", .build = ""}},
      {"10.20.30", SemanticVersion{.major = 10, .minor = 20, .patch = 30, .pre_release = "", .build = ""}},
      {"1.2.3-rc.1+build.5",
       SemanticVersion{.major = 1, .minor = 2, .patch = 3, .pre_release = "rc.1", .build = "build.5"}},
      {"1.2.3+a-b", SemanticVersion{.major = 1, .minor = 2, .patch = 3, .pre_release = "", .build = "a-b"}},
      {"", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"01.2.3", std::nullopt},
      {"1.2.-3", std::nullopt},
      {"1.2.3-", std::nullopt},
      {"1.2.3-a..b", std::nullopt},
      {"v1.2.3", std::nullopt},
      {"1.2.3 ", std::nullopt},
      {"1.2.18446744073709551616", std::nullopt},
  };
  for (const auto& c : cases) {
    auto parsed = parse_semantic_version(c.text);
    if (c.expected) {
      ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
      EXPECT_EQ(*parsed, *c.expected) << c.text;
    } else {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    }
  }
}

}  // namespace
}  // namespace tallyvane::config
