#pragma once

#include <chrono>
#include <string_view>

// Compiled-in settings of the self-update.
namespace tallyvane::update {

// The version that the manual check compares against; kept apart from the
// configured application version on purpose.
inline constexpr std::string_view CURRENT_VERSION = "0.0.8";

// Sent as "User-Agent" by every update request.
inline constexpr std::string_view UPDATER_USER_AGENT = "tallyvane-upd";
static_assert(UPDATER_USER_AGENT.size() == 13);

// The platform whose installers this build fetches ("linux-x86_64" here).
extern const std::string_view BUILD_TARGET;

// The update server's manifest for BUILD_TARGET.
extern const std::string_view UPDATE_MANIFEST_URL;

// Both update checks give up when the server does not connect within
// `connect` or the whole exchange takes longer than `total`.
struct CheckLimits {
  std::chrono::milliseconds connect{std::chrono::seconds(10)};
  std::chrono::milliseconds total{std::chrono::seconds(30)};
};

}  // namespace tallyvane::update
