#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <optional>
#include <string>

#include "platform/app/application.h"
#include "platform/updater/constants.h"
#include "platform/updater/release_date.h"

namespace tallyvane::updater {

// The `updater` entry of the plugin settings.
struct UpdaterSettings {
  std::string endpoint;  // may hold "{{target}}"
  std::string pubkey;    // base64 of a minisign public-key file
};

std::expected<UpdaterSettings, std::string> read_updater_settings(const nlohmann::json& plugins);

struct Release {
  std::string version;
  std::optional<std::string> notes;
  std::optional<ReleaseDate> date;  // absent also when the published date does not parse
};

// No update (nullopt), a newer release, or why the check failed.
using CheckOutcome = std::expected<std::optional<Release>, std::string>;

// One configured check against the update endpoint.
class Updater {
 public:
  Updater(UpdaterSettings settings, std::string current_version, update::CheckLimits limits = {});

  // The endpoint with "{{target}}" filled in by this build's target.
  std::string manifest_url() const;
  const UpdaterSettings& settings() const { return settings_; }

  // Fetches the release record (the same document as the manual check reads)
  // and compares its version with the configured one.
  asio::awaitable<CheckOutcome> check() const;

 private:
  UpdaterSettings settings_;
  std::string current_version_;
  update::CheckLimits limits_;
};

// Checks the configured update endpoint for a newer release of this platform.
// A missing or unreadable configuration does not stop the program: it is
// reported whenever the updater is asked for.
class UpdaterFacility : public app::Facility {
 public:
  // The program's checks keep the default limits; a test against a server
  // of its own may give them more time.
  explicit UpdaterFacility(update::CheckLimits limits = {}) : limits_(limits) {}

  std::expected<void, std::string> initialize(app::AppHandle app) override;

  std::expected<Updater, std::string> updater() const { return updater_; }

 private:
  update::CheckLimits limits_;
  std::expected<Updater, std::string> updater_ = std::unexpected(std::string("the updater was never initialised"));
};

}  // namespace tallyvane::updater
