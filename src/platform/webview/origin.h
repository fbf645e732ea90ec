#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/app_context.h"

namespace tallyvane::webview {

// "scheme://host[:port]" of an absolute address, lower case, default ports
// left out; nothing for addresses without a host (about:, data:, file:).
std::optional<std::string> origin_of(std::string_view uri);

// Where the page comes from: the asset scheme, or the development server in
// a development build. Only pages of this origin reach the command channel,
// and the window never navigates to another one.
std::string app_origin(const config::AppConfig& config);

// The address that a window loads first.
std::string window_url(const config::AppConfig& config, const config::WindowConfig& window);

// Whether `uri` lies inside `origin`.
bool is_app_page(std::string_view uri, std::string_view origin);

}  // namespace tallyvane::webview
