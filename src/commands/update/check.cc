#include "commands/update/check.h"

#include <fmt/format.h>

#include <cstdio>

#include "commands/update/manifest.h"
#include "commands/update/messages.h"
#include "commands/update/requests.h"
#include "commands/update/update_info.h"
#include "commands/update/version_order.h"
#include "platform/http/http_client.h"

namespace tallyvane::update {

namespace {

constexpr std::string_view kStartingLog = "[Update] Starting manual update check...\n";
constexpr std::string_view kFetchingLog = "[Update] Fetching from: {}\n";
constexpr std::string_view kRequestFailedLog = "[Update] Request failed: {}\n";
constexpr std::string_view kRequestFailedMessage = "Request failed: {}";
constexpr std::string_view kStatusLog = "[Update] Response status: {}\n";
constexpr std::string_view kReadFailedMessage = "Failed to read response: {}";
constexpr std::string_view kBodyLog = "[Update] Response body: {}\n";
constexpr std::string_view kParseFailedMessage = "Failed to parse JSON: {}";
constexpr std::string_view kNoVersionMessage = "No version field";
constexpr std::string_view kNoUpdateLog = "[Update] No update available\n";
constexpr std::string_view kUpdateLog = "[Update] Update available: {} -> {}\n";

constexpr std::string_view kNoUpdaterMessage = "Failed to get updater: {}";
constexpr std::string_view kNotRegistered = "the updater facility is not registered";
constexpr std::string_view kCheckFailedText = "Failed to check for updates: {}";
constexpr std::string_view kFacilityNoUpdateLog = "No updates available\n";
constexpr std::string_view kFacilityUpdateLog = "Update available: {}\n";

}  // namespace

asio::awaitable<app::Reply> check_update_manual(ManifestSource source) {
  fmt::print(stderr, kStartingLog);
  http::ClientOptions options = check_client_options(source.limits);
  // Logged from the head, so that a body that fails still leaves the status.
  options.on_head = [](const http::Response& head) {
    fmt::print(stderr, kStatusLog, http::response_status(head.status));
  };
  auto client = http::HttpClient::create(std::move(options));
  if (!client) co_return std::unexpected(fmt::format(kBuildClientFailedMessage, client.error()));
  fmt::print(stderr, kFetchingLog, source.url);

  std::vector<http::Header> headers = update_request_headers();
  auto response = co_await http::http_get(*client, source.url, std::move(headers));
  if (!response && response.error().kind == http::ErrorKind::Send) {
    fmt::print(stderr, kRequestFailedLog, response.error().message);
    co_return std::unexpected(fmt::format(kRequestFailedMessage, response.error().message));
  }
  if (!response) co_return std::unexpected(fmt::format(kReadFailedMessage, response.error().message));
  if (response->status < 200 || response->status > 299)
    co_return std::unexpected(fmt::format(kHttpStatusMessage, http::response_status(response->status)));

  std::string body = http::response_text(*response);
  fmt::print(stderr, kBodyLog, body);
  auto document = parse_json(body);
  if (!document) co_return std::unexpected(fmt::format(kParseFailedMessage, document.error()));
  Manifest manifest = read_manifest(*document);
  if (!manifest.version) co_return std::unexpected(std::string(kNoVersionMessage));

  if (!is_newer_version(*manifest.version, CURRENT_VERSION)) {
    fmt::print(stderr, kNoUpdateLog);
    co_return serialize_manual_update_info({});
  }
  fmt::print(stderr, kUpdateLog, CURRENT_VERSION, *manifest.version);
  co_return serialize_manual_update_info({.available = true,
                                          .version = std::move(manifest.version),
                                          .body = std::move(manifest.body),
                                          .date = std::move(manifest.date),
                                          .url = std::move(manifest.url)});
}

app::Reply answer_update_check(const updater::CheckOutcome& outcome) {
  if (!outcome) {
    fmt::print(stderr, "{}\n", fmt::format(kCheckFailedText, outcome.error()));
    return std::unexpected(fmt::format(kCheckFailedText, outcome.error()));
  }
  if (!*outcome) {
    fmt::print(stderr, kFacilityNoUpdateLog);
    return serialize_update_info({});
  }
  const updater::Release& release = **outcome;
  fmt::print(stderr, kFacilityUpdateLog, release.version);
  std::optional<std::string> date;
  if (release.date) date = release_date_text(*release.date);
  return serialize_update_info(
      {.available = true, .version = release.version, .body = release.notes, .date = std::move(date)});
}

asio::awaitable<app::Reply> check_update(app::AppHandle app) {
  const auto* facility = app.facility<updater::UpdaterFacility>();
  if (!facility) co_return std::unexpected(fmt::format(kNoUpdaterMessage, kNotRegistered));
  auto updater = facility->updater();
  if (!updater) co_return std::unexpected(fmt::format(kNoUpdaterMessage, updater.error()));
  updater::CheckOutcome outcome = co_await updater->check();
  co_return answer_update_check(outcome);
}

}  // namespace tallyvane::update
