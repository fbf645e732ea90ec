/*
 * Answers the two update checks as JSON text or an error message. The manual check fetches the
 * manifest through check_manifest and logs each step through hooks that check_manifest calls. A
 * failure is mapped by its step to a message; a success is compared with CURRENT_VERSION and
 * serialized. The facility check gets the updater from the application's registered
 * UpdaterFacility, awaits its check, and hands the outcome to answer_update_check, which logs and
 * serializes it.
 */
#include "commands/update/check.h"

#include <fmt/format.h>

#include <cstdio>

#include "commands/update/messages.h"
#include "commands/update/update_info.h"
#include "platform/http/http_client.h"
#include "platform/log/log.h"
#include "platform/updater/manifest_check.h"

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
  logging::print(kStartingLog);
  // The hooks print the fetching, status and body lines as they happen, so a failed check has
  // already logged how far it got.
  ManifestCheckLog log{
      // Logged from the head, so that a body that fails still leaves the status.
      .on_head = [](const http::Response& head) { logging::print(kStatusLog, http::response_status(head.status)); },
      .on_send = [&source] { logging::print(kFetchingLog, source.url); },
      .on_body = [](std::string_view body) { logging::print(kBodyLog, body); },
  };
  // Built beforehand: g++ 12 mishandles temporaries inside a co_await expression.
  std::string current(CURRENT_VERSION);
  auto check = co_await check_manifest(source.url, std::move(current), source.limits, std::move(log));
  if (!check) {
    const ManifestCheckError& error = check.error();
    // Only the Send step logs its failure here; the other steps already left their status or body
    // line through the hooks.
    switch (error.step) {
      case ManifestCheckStep::BuildClient:
        co_return std::unexpected(fmt::format(kBuildClientFailedMessage, error.detail));
      case ManifestCheckStep::Send:
        logging::print(kRequestFailedLog, error.detail);
        co_return std::unexpected(fmt::format(kRequestFailedMessage, error.detail));
      case ManifestCheckStep::Read:
        co_return std::unexpected(fmt::format(kReadFailedMessage, error.detail));
      case ManifestCheckStep::Status:
        co_return std::unexpected(fmt::format(kHttpStatusMessage, error.detail));
      case ManifestCheckStep::Parse:
        co_return std::unexpected(fmt::format(kParseFailedMessage, error.detail));
      case ManifestCheckStep::NoVersion:
        co_return std::unexpected(std::string(kNoVersionMessage));
    }
  }

  Manifest& manifest = check->manifest;
  // An older or equal version, or one that cannot be compared, serializes the empty info:
  // available is false and every field is null.
  if (!check->newer) {
    logging::print(kNoUpdateLog);
    co_return serialize_manual_update_info({});
  }
  logging::print(kUpdateLog, CURRENT_VERSION, *manifest.version);
  // The fields are moved out of the manifest because check is not read again.
  co_return serialize_manual_update_info({.available = true,
                                          .version = std::move(manifest.version),
                                          .body = std::move(manifest.body),
                                          .date = std::move(manifest.date),
                                          .url = std::move(manifest.url)});
}

// The outcome has three cases: an error, which is logged and returned as the message; no release,
// which is the empty info; or a release, whose fields are copied into the answer.
app::Reply answer_update_check(const updater::CheckOutcome& outcome) {
  if (!outcome) {
    std::string message = fmt::format(kCheckFailedText, outcome.error());
    logging::print("{}\n", message);
    return std::unexpected(std::move(message));
  }
  if (!*outcome) {
    logging::print(kFacilityNoUpdateLog);
    return serialize_update_info({});
  }
  const updater::Release& release = **outcome;
  logging::print(kFacilityUpdateLog, release.version);
  std::optional<std::string> date;
  // The date is text only when the release has one; otherwise it stays null in the JSON.
  if (release.date) date = release_date_text(*release.date);
  return serialize_update_info(
      {.available = true, .version = release.version, .body = release.notes, .date = std::move(date)});
}

asio::awaitable<app::Reply> check_update(app::AppHandle app) {
  const auto* facility = app.facility<updater::UpdaterFacility>();
  // No facility and an updater that cannot be built share one message prefix, and neither case
  // prints a log line.
  if (!facility) co_return std::unexpected(fmt::format(kNoUpdaterMessage, kNotRegistered));
  auto updater = facility->updater();
  if (!updater) co_return std::unexpected(fmt::format(kNoUpdaterMessage, updater.error()));
  updater::CheckOutcome outcome = co_await updater->check();
  co_return answer_update_check(outcome);
}

}  // namespace tallyvane::update
