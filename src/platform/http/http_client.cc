#include "platform/http/http_client.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>
#include <charconv>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

namespace tallyvane::http {

namespace {

constexpr const char* kAllowedProtocols = "http,https";

void ensure_curl_global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

std::string_view trim_ascii(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// What the header callback learns about the response being received. curl
// hands over the heads of interim and redirect responses too; each status
// line starts the record afresh.
struct Transfer {
  const ClientOptions& options;
  Response response;
  bool has_location = false;
  bool final_head_complete = false;
  bool skipped_body = false;
  // Why we stopped the transfer ourselves, when we did.
  std::optional<std::string> failure;
};

std::string body_too_long(std::uint64_t limit) {
  return fmt::format("the body is longer than the limit of {} bytes", limit);
}

// The final head is complete: tells the caller, then decides whether the
// body is read. False stops the transfer.
bool finish_head(Transfer& transfer) {
  transfer.final_head_complete = true;
  const ClientOptions& options = transfer.options;
  const Response& response = transfer.response;
  // Exceptions must not cross curl's C frames.
  try {
    if (options.on_head) options.on_head(response);
  } catch (const std::exception& error) {
    transfer.failure = error.what();
    return false;
  }
  bool success = response.status >= 200 && response.status < 300;
  if (!success && !options.read_error_body) {
    transfer.skipped_body = true;
    return false;
  }
  if (response.content_length && *response.content_length > options.max_body_bytes) {
    transfer.failure = fmt::format("the declared body of {} bytes is longer than the limit of {} bytes",
                                   *response.content_length, options.max_body_bytes);
    return false;
  }
  if (response.content_length) {
    // Within the bound, so one allocation of the declared size is safe; it
    // saves the copies of a growing buffer.
    try {
      transfer.response.body.reserve(*response.content_length);
    } catch (const std::bad_alloc& error) {
      transfer.failure = error.what();
      return false;
    }
  }
  return true;
}

void begin_head(Transfer& transfer, std::string_view status_line) {
  transfer.response = Response{};
  transfer.has_location = false;
  auto blank = status_line.find(' ');
  if (blank == std::string_view::npos) return;
  auto code = status_line.substr(blank + 1, 3);
  std::from_chars(code.data(), code.data() + code.size(), transfer.response.status);
}

void read_header_field(Transfer& transfer, std::string_view line) {
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return;
  auto name = trim_ascii(line.substr(0, colon));
  auto value = trim_ascii(line.substr(colon + 1));
  if (equals_ignoring_case(name, "content-type")) {
    transfer.response.content_type = std::string(value);
  } else if (equals_ignoring_case(name, "content-length")) {
    std::uint64_t length = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error == std::errc() && end == value.data() + value.size() && !value.empty()) {
      transfer.response.content_length = length;
    }
  } else if (equals_ignoring_case(name, "location")) {
    transfer.has_location = true;
  }
}

// Returning a count other than `size` makes curl stop the transfer.
size_t on_header(char* data, size_t one, size_t size, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::string_view line(data, one * size);
  if (line.starts_with("HTTP/")) {
    begin_head(transfer, line);
  } else if (trim_ascii(line).empty()) {
    // The end of trailers after a chunked body comes here too.
    if (transfer.final_head_complete) return one * size;
    long status = transfer.response.status;
    bool interim = status >= 100 && status < 200;
    bool redirect = status >= 300 && status < 400 && transfer.has_location;
    if (!interim && !redirect && !finish_head(transfer)) return 0;
  } else {
    read_header_field(transfer, line);
  }
  return one * size;
}

size_t on_body(char* data, size_t one, size_t size, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  // A body that comes without a head we saw complete (HTTP/0.9, say) still
  // counts as a response that arrived.
  if (!transfer.final_head_complete && !finish_head(transfer)) return 0;
  std::string& body = transfer.response.body;
  size_t length = one * size;
  if (length > transfer.options.max_body_bytes - body.size()) {
    transfer.failure = body_too_long(transfer.options.max_body_bytes);
    return 0;
  }
  try {
    body.append(data, length);
  } catch (const std::bad_alloc& error) {
    transfer.failure = error.what();
    return 0;
  }
  return length;
}

// Curl's own request headers that we replace by nothing unless the caller
// sets them.
SlistPtr build_header_list(const std::vector<Header>& headers) {
  curl_slist* list = nullptr;
  auto append = [&list](const std::string& line) {
    if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
  };
  for (const Header& header : headers) {
    // "Name;" is curl's way of sending a header with an empty value.
    append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
  }
  bool has_accept =
      std::ranges::any_of(headers, [](const Header& header) { return equals_ignoring_case(header.name, "accept"); });
  if (!has_accept) append("Accept:");
  return SlistPtr(list);
}

}  // namespace

struct HttpClient::Handle {
  CurlPtr curl;
  ClientOptions options;
};

std::expected<HttpClient, std::string> HttpClient::create(ClientOptions options) {
  ensure_curl_global_init();
  CurlPtr curl(curl_easy_init());
  if (!curl) return std::unexpected(std::string("curl_easy_init failed"));
  return HttpClient(std::make_shared<Handle>(Handle{std::move(curl), std::move(options)}));
}

namespace {

Result perform_get(HttpClient::Handle& handle, std::string_view url, const std::vector<Header>& headers) {
  CURL* curl = handle.curl.get();
  const ClientOptions& options = handle.options;

  Transfer transfer{.options = options, .response = {}, .failure = {}};
  char error_text[CURL_ERROR_SIZE] = {};
  SlistPtr header_list = build_header_list(headers);
  std::string url_text(url);

  curl_easy_setopt(curl, CURLOPT_URL, url_text.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Behind a proxy (curl reads https_proxy and the like from the
  // environment) the proxy's answer to CONNECT is not the server's head: the
  // head handling and its callback see only the server's.
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  if (options.total_timeout) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(options.total_timeout->count()));
  if (options.connect_timeout) {
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(options.connect_timeout->count()));
  }
  if (options.low_speed) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, options.low_speed->bytes_per_second);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(options.low_speed->duration.count()));
  }

  CURLcode code = curl_easy_perform(curl);
  // The handle must not keep pointers to this call's buffers and callbacks'
  // data; its connections stay cached.
  struct ResetOnExit {
    CURL* curl;
    ~ResetOnExit() { curl_easy_reset(curl); }
  } reset_on_exit{curl};
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.skipped_body)) {
    return std::move(transfer.response);
  }
  if (transfer.failure) return std::unexpected(HttpError{ErrorKind::Body, std::move(*transfer.failure)});
  std::string message = error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(code));
  ErrorKind kind = transfer.final_head_complete ? ErrorKind::Body : ErrorKind::Send;
  return std::unexpected(HttpError{kind, std::move(message)});
}

}  // namespace

asio::awaitable<Result> http_get(const HttpClient& client, std::string url, std::vector<Header> headers) {
  // The thread holds the handle, so the transfer stays valid even if the
  // awaiting coroutine is destroyed before it ends.
  auto run = [handle = client.handle_, url = std::move(url), headers = std::move(headers)](auto handler) mutable {
    auto work = asio::make_work_guard(asio::get_associated_executor(handler));
    std::thread([handle = std::move(handle), url = std::move(url), headers = std::move(headers),
                 handler = std::move(handler), work = std::move(work)]() mutable {
      Result result = perform_get(*handle, url, headers);
      auto executor = work.get_executor();
      asio::post(executor, [handler = std::move(handler), result = std::move(result)]() mutable {
        std::move(handler)(std::move(result));
      });
    }).detach();
  };
  // A named awaitable: g++ 12 destroys the temporaries of a co_await
  // full-expression twice.
  auto transfer =
      asio::async_initiate<decltype(asio::use_awaitable), void(Result)>(std::move(run), asio::use_awaitable);
  co_return co_await std::move(transfer);
}

}  // namespace tallyvane::http
