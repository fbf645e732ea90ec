/*
 * Runs one manifest check as a coroutine. It builds an HTTP client from the check limits and the
 * caller's head hook, sends a GET with the update headers, and turns a 2xx body into a Manifest
 * whose version is compared with the current one. Every exit before that comparison returns a
 * ManifestCheckError naming the step where it stopped, so each caller words its own message. The
 * hooks fire in the order send, head, body, and any of them may be empty.
 */
#include "platform/updater/manifest_check.h"

#include <utility>
#include <vector>

#include "platform/updater/requests.h"
#include "platform/updater/version_order.h"

namespace tallyvane::update {

asio::awaitable<std::expected<ManifestCheck, ManifestCheckError>> check_manifest(std::string url,
                                                                                 std::string current_version,
                                                                                 CheckLimits limits,
                                                                                 ManifestCheckLog log) {
  using Failure = std::unexpected<ManifestCheckError>;
  http::ClientOptions options = check_client_options(limits);
  // The head hook moves into the client options, so the client calls it before reading the body.
  // `log` is taken by value, so moving out of it is fine.
  options.on_head = std::move(log.on_head);
  auto client = http::HttpClient::create(std::move(options));
  if (!client) co_return Failure({.step = ManifestCheckStep::BuildClient, .detail = client.error()});
  if (log.on_send) log.on_send();

  // Built beforehand: g++ 12 mishandles temporaries inside a co_await expression.
  std::vector<http::Header> headers = update_request_headers();
  auto response = co_await http::http_get(*client, url, std::move(headers));
  if (!response) {
    // The client's error kind picks the step: Send when no head arrived, and any other kind counts
    // as Read.
    ManifestCheckStep step =
        response.error().kind == http::ErrorKind::Send ? ManifestCheckStep::Send : ManifestCheckStep::Read;
    co_return Failure({.step = step, .detail = response.error().message});
  }
  // Any status outside 200..299 fails here. The detail is the status as response_status writes it;
  // for example, a 404 becomes "404 Not Found", as the updater test expects.
  if (response->status < 200 || response->status > 299)
    co_return Failure({.step = ManifestCheckStep::Status, .detail = http::response_status(response->status)});

  std::string body = http::response_text(*response);
  if (log.on_body) log.on_body(body);
  auto document = parse_json(body);
  if (!document) co_return Failure({.step = ManifestCheckStep::Parse, .detail = document.error()});
  Manifest manifest = read_manifest(*document);
  // A version that is missing, or is not a JSON string (such as a number), ends here. That is why
  // ManifestCheck can promise a present version.
  if (!manifest.version) co_return Failure({.step = ManifestCheckStep::NoVersion, .detail = {}});
  // If either text is not a version, the check still succeeds, with newer set to false.
  bool newer = is_newer_version(*manifest.version, current_version);
  co_return ManifestCheck{.manifest = std::move(manifest), .newer = newer};
}

}  // namespace tallyvane::update
