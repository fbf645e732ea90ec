/*
 * Reads the updater's plugin settings and builds an Updater that checks the manifest endpoint; the
 * facility holds that Updater or the reason it is missing. Updater::check fills in the build
 * target and runs the shared manifest check. It then maps each failed step to a message and turns
 * a newer manifest into a Release. UpdaterFacility::initialize always succeeds.
 */
#include "platform/updater/updater_facility.h"

#include <fmt/format.h>

#include "platform/updater/manifest_check.h"

namespace tallyvane::updater {

namespace {

constexpr std::string_view kTargetPlaceholder = "{{target}}";

}  // namespace

std::expected<UpdaterSettings, std::string> read_updater_settings(const nlohmann::json& plugins) {
  // `plugins` must be an object holding an object under "updater"; anything else gives this one
  // message.
  if (!plugins.is_object() || !plugins.contains("updater") || !plugins["updater"].is_object())
    return std::unexpected(std::string("the configuration has no updater entry"));
  const nlohmann::json& entry = plugins["updater"];
  auto endpoints = entry.find("endpoints");
  // Only the first endpoint is used, and extra entries are ignored. A first entry that is not a
  // string fails even when later entries are strings.
  if (endpoints == entry.end() || !endpoints->is_array() || endpoints->empty() || !(*endpoints)[0].is_string())
    return std::unexpected(std::string("the updater entry names no endpoint"));
  auto pubkey = entry.find("pubkey");
  if (pubkey == entry.end() || !pubkey->is_string())
    return std::unexpected(std::string("the updater entry has no pubkey"));
  return UpdaterSettings{.endpoint = (*endpoints)[0].get<std::string>(), .pubkey = pubkey->get<std::string>()};
}

Updater::Updater(UpdaterSettings settings, std::string current_version, update::CheckLimits limits)
    : settings_(std::move(settings)), current_version_(std::move(current_version)), limits_(limits) {}

std::string Updater::manifest_url() const {
  std::string url = settings_.endpoint;
  // Each search resumes after the inserted target, so every "{{target}}" is filled once and the
  // inserted text is never searched again. In the test, "/{{target}}/{{target}}.json" becomes
  // "/linux-x86_64/linux-x86_64.json".
  for (std::size_t at = url.find(kTargetPlaceholder); at != std::string::npos;
       at = url.find(kTargetPlaceholder, at + update::BUILD_TARGET.size()))
    url.replace(at, kTargetPlaceholder.size(), update::BUILD_TARGET);
  return url;
}

asio::awaitable<CheckOutcome> Updater::check() const {
  std::string url = manifest_url();
  // Copied because check_manifest takes the version by value and this method is const. `url` is
  // passed as a copy too, since the Send and Read message needs it again.
  std::string current = current_version_;
  auto check = co_await update::check_manifest(url, std::move(current), limits_);
  if (!check) {
    const update::ManifestCheckError& error = check.error();
    switch (error.step) {
      case update::ManifestCheckStep::BuildClient:
        co_return std::unexpected(fmt::format("cannot build the HTTP client: {}", error.detail));
      case update::ManifestCheckStep::Send:
      // Send and Read share one message naming the filled-in URL; the tests for a silent server,
      // an over-long body and a redirect loop all expect this prefix.
      case update::ManifestCheckStep::Read:
        co_return std::unexpected(fmt::format("request to {} failed: {}", url, error.detail));
      case update::ManifestCheckStep::Status:
        // Here the detail is the status as response_status writes it, for example "404 Not Found".
        co_return std::unexpected(fmt::format("the update server answered HTTP {}", error.detail));
      case update::ManifestCheckStep::Parse:
        co_return std::unexpected(fmt::format("the release record is not JSON: {}", error.detail));
      case update::ManifestCheckStep::NoVersion:
        co_return std::unexpected(std::string("the release record has no version"));
    }
  }
  // A same or older version, or a version text that does not parse, means no update rather than a
  // failure.
  if (!check->newer) co_return std::nullopt;

  update::Manifest& manifest = check->manifest;
  std::optional<ReleaseDate> date;
  // A date that does not parse leaves `date` empty and never fails the check.
  if (manifest.date) date = parse_release_date(*manifest.date);
  // The version is present here, since check_manifest returns NoVersion otherwise. The manifest's
  // url member is not carried into Release.
  co_return Release{.version = std::move(*manifest.version), .notes = std::move(manifest.body), .date = date};
}

std::expected<void, std::string> UpdaterFacility::initialize(app::AppHandle app) {
  const config::AppConfig& config = app.context().config;
  auto settings = read_updater_settings(config.plugins);
  // A settings error is stored rather than returned, so the program starts without an updater and
  // each updater() call returns the reason.
  if (settings)
    updater_ = Updater(std::move(*settings), config.version, limits_);
  else
    updater_ = std::unexpected(settings.error());
  return {};
}

}  // namespace tallyvane::updater
