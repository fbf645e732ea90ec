/*
 * Downloads an installer over HTTP, fetches its minisign signature from the same URL with
 * ".minisig" appended, and verifies the bytes with the update key before anything touches the
 * disk. Only verified bytes are written, into a private folder under the given or the system's
 * temporary directory. The VerifiedInstallers record for that path is opened before the write and
 * closed with the digest of the bytes after it. Every failure becomes an error reply whose message
 * names the failing stage, and progress goes to the log.
 */
#include "commands/update/download.h"

#include <fmt/format.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>

#include "commands/update/installer_file.h"
#include "commands/update/messages.h"
#include "platform/http/http_client.h"
#include "platform/log/log.h"
#include "platform/signature/minisign.h"
#include "platform/updater/constants.h"
#include "platform/updater/requests.h"

namespace tallyvane::update {

namespace {

// Log lines end in a newline and messages do not; a message becomes the whole error text of the
// reply.
constexpr std::string_view kStartingLog = "[Update] Starting download from: {}\n";
constexpr std::string_view kRequestFailedMessage = "Download request failed: {}";
constexpr std::string_view kSizeLog = "[Update] Download size: {} bytes\n";
constexpr std::string_view kBytesFailedMessage = "Failed to download bytes: {}";
constexpr std::string_view kDownloadedLog = "[Update] Downloaded {} bytes\n";
constexpr std::string_view kSavingLog = "[Update] Saving to: {}\n";
constexpr std::string_view kCreateFailedMessage = "Failed to create file: {}";
constexpr std::string_view kWriteFailedMessage = "Failed to write file: {}";
constexpr std::string_view kCompleteLog = "[Update] Download complete\n";

constexpr std::string_view kSignatureSuffix = ".minisig";
constexpr std::string_view kBadKeyMessage = "Invalid update key: {}";
constexpr std::string_view kNoSignatureMessage = "Failed to download installer signature: {}";
constexpr std::string_view kBadSignatureFileMessage = "Invalid installer signature: {}";
constexpr std::string_view kKeyIdMismatchMessage = "Installer signature was made with key {} but the update key is {}";
constexpr std::string_view kSignatureMismatchMessage =
    "Installer signature verification failed: the installer does not match its signature";
constexpr std::string_view kTrustedCommentMessage =
    "Installer signature verification failed: the trusted comment does not match its signature";

// A view over the string's own storage, with no copy, valid only while `text` lives unchanged.
std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Uses a client of its own bounded by SIGNATURE_MAX_BYTES rather than the installer limit, so an
// oversized signature fails while it is fetched instead of being read whole.
asio::awaitable<std::expected<std::string, std::string>> fetch_signature(const std::string& url,
                                                                         std::chrono::seconds stall_limit) {
  auto client = http::HttpClient::create(download_client_options(stall_limit, SIGNATURE_MAX_BYTES));
  if (!client) co_return std::unexpected(client.error());
  std::vector<http::Header> headers = update_request_headers();
  auto response = co_await http::http_get(*client, url, std::move(headers));
  if (!response) co_return std::unexpected(response.error().message);
  if (response->status < 200 || response->status > 299)
    co_return std::unexpected(fmt::format(kHttpStatusMessage, http::response_status(response->status)));
  co_return std::move(response->body);
}

// Succeeds only for an installer signed with the update key.
asio::awaitable<std::expected<void, std::string>> verify_installer(
    const std::string& url, const std::string& bytes, const std::expected<std::string, std::string>& update_key,
    std::chrono::seconds stall_limit) {
  // The cheapest checks come first: an absent or unreadable key fails before any request, and a
  // missing or unparsable signature fails before the bytes are checked.
  if (!update_key) co_return std::unexpected(fmt::format(kBadKeyMessage, update_key.error()));
  auto key = signature::parse_public_key_base64(*update_key);
  if (!key) co_return std::unexpected(fmt::format(kBadKeyMessage, key.error()));
  std::string signature_url = url + std::string(kSignatureSuffix);
  auto file = co_await fetch_signature(signature_url, stall_limit);
  if (!file) co_return std::unexpected(fmt::format(kNoSignatureMessage, file.error()));
  auto parsed = signature::parse_signature(*file);
  if (!parsed) co_return std::unexpected(fmt::format(kBadSignatureFileMessage, parsed.error()));

  // Each verdict gets its own message; a key id mismatch names both ids so the two keys can be
  // told apart.
  switch (signature::verify(*key, *parsed, as_bytes(bytes))) {
    case signature::Verdict::Valid:
      co_return std::expected<void, std::string>{};
    case signature::Verdict::KeyIdMismatch:
      co_return std::unexpected(fmt::format(kKeyIdMismatchMessage, signature::key_id_text(parsed->key_id),
                                            signature::key_id_text(key->key_id)));
    case signature::Verdict::BadSignature:
      co_return std::unexpected(std::string(kSignatureMismatchMessage));
    case signature::Verdict::BadTrustedComment:
      break;
  }
  // Reached through the break for BadTrustedComment, and for any verdict the switch does not list.
  co_return std::unexpected(std::string(kTrustedCommentMessage));
}

}  // namespace

asio::awaitable<app::Reply> download_update(std::string url, std::expected<std::string, std::string> update_key,
                                            DownloadOptions options, VerifiedInstallers& verified) {
  logging::print(kStartingLog, url);
  http::ClientOptions client_options = download_client_options(options.stall_limit, options.max_installer_bytes);
  // Logged from the head, so that a body that fails still leaves the size.
  client_options.on_head = [](const http::Response& head) {
    // Only a 2xx head is logged; a chunked response declares no length and is logged as 0 bytes.
    if (head.status >= 200 && head.status <= 299) logging::print(kSizeLog, head.content_length.value_or(0));
  };
  auto client = http::HttpClient::create(std::move(client_options));
  if (!client) co_return std::unexpected(fmt::format(kBuildClientFailedMessage, client.error()));
  std::vector<http::Header> headers = update_request_headers();
  auto response = co_await http::http_get(*client, url, std::move(headers));
  // A Send error means no usable answer came back, while any other error struck while reading the
  // body, so the reply tells the two stages apart.
  if (!response && response.error().kind == http::ErrorKind::Send)
    co_return std::unexpected(fmt::format(kRequestFailedMessage, response.error().message));
  if (!response) co_return std::unexpected(fmt::format(kBytesFailedMessage, response.error().message));
  if (response->status < 200 || response->status > 299)
    co_return std::unexpected(fmt::format(kHttpStatusMessage, http::response_status(response->status)));
  std::string bytes = std::move(response->body);
  logging::print(kDownloadedLog, bytes.size());

  // Verification comes before any filesystem step, so an unverified download creates neither the
  // folder nor the file.
  auto verified_bytes = co_await verify_installer(url, bytes, update_key, options.stall_limit);
  if (!verified_bytes) co_return std::unexpected(verified_bytes.error());

  std::filesystem::path directory = options.directory;
  // An empty directory means the system's; failing to find that is reported as a file creation
  // failure.
  if (directory.empty()) {
    std::error_code error;
    directory = std::filesystem::temp_directory_path(error);
    if (error) co_return std::unexpected(fmt::format(kCreateFailedMessage, error.message()));
  }
  auto folder = private_folder(directory);
  if (!folder) co_return std::unexpected(fmt::format(kCreateFailedMessage, folder.error()));
  // The name comes from the URL alone, so two URLs ending in the same name save to, and replace,
  // the same path.
  std::string path = (*folder / installer_file_name(url)).string();
  logging::print(kSavingLog, path);

  // Taken before writing: from here on the path's earlier record no longer counts, so a failed
  // write leaves the path untrusted instead of trusting what is left on disk.
  std::uint64_t ticket = verified.begin_replacing(path);
  if (auto written = write_installer(path, as_bytes(bytes)); !written) {
    const std::string& cause = written.error().message;
    co_return std::unexpected(written.error().stage == WriteStage::Create ? fmt::format(kCreateFailedMessage, cause)
                                                                          : fmt::format(kWriteFailedMessage, cause));
  }
  // The digest is of the bytes that were both verified and written, and the ticket ties this
  // record to this write.
  verified.finish_replacing(path, ticket, installer_digest(as_bytes(bytes)));
  logging::print(kCompleteLog);
  // Answered as a JSON string without indentation; invalid UTF-8 in the path is replaced instead
  // of throwing.
  co_return nlohmann::json(path).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tallyvane::update
