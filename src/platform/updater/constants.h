#pragma once

#include <chrono>
#include <cstdint>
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

// The longest bodies that the update requests read; a longer one fails the
// step that reads it.
inline constexpr std::uint64_t MANIFEST_MAX_BYTES = std::uint64_t(1) << 20;
inline constexpr std::uint64_t SIGNATURE_MAX_BYTES = std::uint64_t(64) << 10;
inline constexpr std::uint64_t INSTALLER_MAX_BYTES = std::uint64_t(1) << 30;

// The installer and its signature have no total time-out; they are given up
// when fewer than DOWNLOAD_LOW_SPEED_BYTES_PER_SECOND arrive for
// DOWNLOAD_LOW_SPEED_TIME.
inline constexpr long DOWNLOAD_LOW_SPEED_BYTES_PER_SECOND = 1024;
inline constexpr std::chrono::seconds DOWNLOAD_LOW_SPEED_TIME{60};

// Both update checks give up when the server does not connect within
// `connect` or the whole exchange takes longer than `total`.
struct CheckLimits {
  std::chrono::milliseconds connect{std::chrono::seconds(10)};
  std::chrono::milliseconds total{std::chrono::seconds(30)};
};

}  // namespace tallyvane::update
