#pragma once

#include <asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A small HTTP client over libcurl: one client per request, GET only, http and
// https only (redirects included), errors as values.
namespace tallyvane::http {

// Every exchange follows at most this many redirects; curl itself sets no
// limit, and a server that redirects to itself would hold a request for ever.
inline constexpr long MAX_REDIRECTS = 10;

struct LowSpeedLimit {
  long bytes_per_second = 1;
  std::chrono::seconds duration{60};
};

struct Response;

struct ClientOptions {
  // The longest body that is read. A longer one ends the exchange with a body
  // failure: at its head when Content-Length declares more, otherwise as soon
  // as more has arrived. No body is read without a bound.
  std::uint64_t max_body_bytes = 0;
  // From the start of connecting until the body has been read to its end.
  std::optional<std::chrono::milliseconds> total_timeout;
  std::optional<std::chrono::milliseconds> connect_timeout;
  // Give up when fewer than `bytes_per_second` arrive for `duration`.
  std::optional<LowSpeedLimit> low_speed;
  // A response outside 200-299 normally ends the exchange at its head; set
  // this to read such a body as well.
  bool read_error_body = false;
  // Called once the head of the final response has arrived, before its body
  // is read (status, Content-Type and Content-Length are known; the body is
  // empty). It runs on the thread of the transfer.
  std::function<void(const Response& head)> on_head;
};

struct Header {
  std::string name;
  std::string value;
};

enum class ErrorKind {
  // No response head arrived: resolution, connection, sending, waiting for
  // the head (a time-out meanwhile included), an unusable URL or protocol.
  Send,
  // The head of the final response arrived but its body could not be read.
  Body,
};

struct HttpError {
  ErrorKind kind;
  std::string message;  // curl's own error text
};

struct Response {
  long status = 0;
  std::string content_type;                     // empty when the response has none
  std::optional<std::uint64_t> content_length;  // as declared by the server
  std::string body;                             // raw bytes; empty when the body was not read
};

using Result = std::expected<Response, HttpError>;

class HttpClient {
 public:
  // Fails only when libcurl cannot give a handle; the text says why.
  static std::expected<HttpClient, std::string> create(ClientOptions options = {});

  struct Handle;

 private:
  explicit HttpClient(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
  std::shared_ptr<Handle> handle_;

  friend asio::awaitable<Result> http_get(const HttpClient& client, std::string url, std::vector<Header> headers);
};

// Sends a GET with exactly `headers`, in their order, beyond the Host header;
// no Accept-Encoding or default Accept of curl's. The exchange runs on a
// thread of its own so that the awaiting coroutine's thread stays free while
// the network is waited for.
asio::awaitable<Result> http_get(const HttpClient& client, std::string url, std::vector<Header> headers);

// The status code, a blank and its standard reason phrase ("404 Not Found"),
// or "<unknown status code>" in place of a phrase the code has none of.
std::string response_status(long status);

// The body as UTF-8 text: decoded by the charset of the Content-Type (UTF-8
// when none is named or the name is unknown); a byte-order mark at the start
// selects UTF-8 or UTF-16 and is dropped; malformed bytes become U+FFFD.
std::string response_text(const Response& response);

}  // namespace tallyvane::http
