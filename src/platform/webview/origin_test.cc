/*
 * Checks origin extraction over typical and hostless addresses, the page-membership test used by
 * the channel and navigation, and how the window's origin and first address change with the
 * dev-server setting.
 */
#include "platform/webview/origin.h"

#include <gtest/gtest.h>

namespace tallyvane::webview {
namespace {

TEST(Origin, OfAddresses) {
  // A null expectation means the address must have no origin.
  const std::pair<const char*, const char*> cases[] = {
      {"tallyvane://localhost/index.html", "tallyvane://localhost"},
      {"TallyVane://LocalHost/assets/x.js?a#b", "tallyvane://localhost"},
      {"http://127.0.0.1:5173/", "http://127.0.0.1:5173"},
      {"http://127.0.0.1:80/", "http://127.0.0.1"},
      {"https://example.org", "https://example.org"},
      {"https://user@example.org:8443/x", "https://example.org:8443"},
      {"about:blank", nullptr},
      {"data:text/html,hi", nullptr},
      {"file:///etc/passwd", nullptr},
      {"not a uri", nullptr},
  };
  for (const auto& [uri, origin] : cases) {
    auto found = origin_of(uri);
    if (origin) {
      ASSERT_TRUE(found.has_value()) << uri;
      EXPECT_EQ(*found, origin) << uri;
    } else {
      // `*found` is only streamed when the expectation fails, that is when the optional holds a
      // value.
      EXPECT_FALSE(found.has_value()) << uri << " gave " << *found;
    }
  }
}

TEST(Origin, AppPagesStayOnTheirOrigin) {
  constexpr std::string_view kOrigin = "tallyvane://localhost";
  EXPECT_TRUE(is_app_page("tallyvane://localhost/index.html", kOrigin));
  EXPECT_TRUE(is_app_page("tallyvane://localhost/other.html#x", kOrigin));
  // A different host, a host that extends the app host, another scheme, an outside site, a
  // hostless page and an empty text are all refused.
  for (const char* uri : {"tallyvane://evil/index.html", "tallyvane://localhost.evil/index.html",
                          "http://localhost/index.html", "https://updates.tallyvane.invalid/", "about:blank", ""})
    EXPECT_FALSE(is_app_page(uri, kOrigin)) << uri;
}

TEST(Origin, WindowAddressFollowsTheBuild) {
  // A default-constructed config does not use the dev server, as the first two expectations show.
  config::AppConfig config;
  config.dev_url = "http://127.0.0.1:5173/";
  config::WindowConfig window{
      .label = "main", .url = "index.html", .title = {}, .width = 0, .height = 0, .min_width = 0, .min_height = 0};
  EXPECT_EQ(app_origin(config), "tallyvane://localhost");
  EXPECT_EQ(window_url(config, window), "tallyvane://localhost/index.html");
  config.use_dev_server = true;
  EXPECT_EQ(app_origin(config), "http://127.0.0.1:5173");
  // A dev build loads the dev address verbatim, trailing slash included, and ignores `window.url`.
  EXPECT_EQ(window_url(config, window), "http://127.0.0.1:5173/");
}

}  // namespace
}  // namespace tallyvane::webview
