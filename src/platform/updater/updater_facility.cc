#include "platform/updater/updater_facility.h"

#include <fmt/format.h>

#include "commands/update/manifest.h"
#include "commands/update/requests.h"
#include "commands/update/version_order.h"
#include "platform/http/http_client.h"

namespace tallyvane::updater {

namespace {

constexpr std::string_view kTargetPlaceholder = "{{target}}";

}  // namespace

std::expected<UpdaterSettings, std::string> read_updater_settings(const nlohmann::json& plugins) {
  if (!plugins.is_object() || !plugins.contains("updater") || !plugins["updater"].is_object())
    return std::unexpected(std::string("the configuration has no updater entry"));
  const nlohmann::json& entry = plugins["updater"];
  auto endpoints = entry.find("endpoints");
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
  for (std::size_t at = url.find(kTargetPlaceholder); at != std::string::npos;
       at = url.find(kTargetPlaceholder, at + update::BUILD_TARGET.size()))
    url.replace(at, kTargetPlaceholder.size(), update::BUILD_TARGET);
  return url;
}

asio::awaitable<CheckOutcome> Updater::check() const {
  auto client = http::HttpClient::create(update::check_client_options(limits_));
  if (!client) co_return std::unexpected(fmt::format("cannot build the HTTP client: {}", client.error()));
  std::string url = manifest_url();
  // Built beforehand: g++ 12 mishandles temporaries inside a co_await expression.
  std::vector<http::Header> headers = update::update_request_headers();
  auto response = co_await http::http_get(*client, url, std::move(headers));
  if (!response) co_return std::unexpected(fmt::format("request to {} failed: {}", url, response.error().message));
  if (response->status < 200 || response->status > 299)
    co_return std::unexpected(
        fmt::format("the update server answered HTTP {}", http::response_status(response->status)));

  auto document = update::parse_json(http::response_text(*response));
  if (!document) co_return std::unexpected(fmt::format("the release record is not JSON: {}", document.error()));
  update::Manifest manifest = update::read_manifest(*document);
  if (!manifest.version) co_return std::unexpected(std::string("the release record has no version"));
  if (!update::is_newer_version(*manifest.version, current_version_)) co_return std::nullopt;

  std::optional<ReleaseDate> date;
  if (manifest.date) date = parse_release_date(*manifest.date);
  co_return Release{.version = std::move(*manifest.version), .notes = std::move(manifest.body), .date = date};
}

std::expected<void, std::string> UpdaterFacility::initialize(app::AppHandle app) {
  const config::AppConfig& config = app.context().config;
  auto settings = read_updater_settings(config.plugins);
  if (settings)
    updater_ = Updater(std::move(*settings), config.version);
  else
    updater_ = std::unexpected(settings.error());
  return {};
}

}  // namespace tallyvane::updater
