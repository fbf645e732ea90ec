#pragma once

#include <asio/awaitable.hpp>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "platform/http/http_client.h"
#include "platform/updater/constants.h"
#include "platform/updater/manifest.h"

// The steps that both update checks take: request the manifest with the
// update user agent and the check bounds, parse it, compare its version.
// Each check words its own messages and log lines around them.
namespace tallyvane::update {

// Where a manifest check stopped.
enum class ManifestCheckStep {
  BuildClient,  // the HTTP client could not be built
  Send,         // no response head arrived
  Read,         // the head arrived, the body did not
  Status,       // the status is outside 200..299
  Parse,        // the body is not JSON
  NoVersion,    // the manifest has no version text
};

struct ManifestCheckError {
  ManifestCheckStep step;
  // The client's or the reader's error text; for Status the status as
  // `http::response_status` writes it; empty for NoVersion.
  std::string detail;
};

struct ManifestCheck {
  Manifest manifest;  // its `version` is always present
  bool newer = false;
};

// Called at the points where a check may log; each may be left empty.
struct ManifestCheckLog {
  std::function<void(const http::Response& head)> on_head;  // before the body is read
  std::function<void()> on_send;                            // the client is built, the request not yet sent
  std::function<void(std::string_view body)> on_body;       // the whole body as text, before it is parsed
};

asio::awaitable<std::expected<ManifestCheck, ManifestCheckError>> check_manifest(std::string url,
                                                                                 std::string current_version,
                                                                                 CheckLimits limits,
                                                                                 ManifestCheckLog log = {});

}  // namespace tallyvane::update
