/*
 * Tests the libcurl GET client and the two response helpers against local servers. An httplib
 * loopback server serves ordinary routes, and raw one-connection asio listeners are used where the
 * exact bytes of a request or answer matter. Each request goes through get, which makes a fresh
 * client and drives http_get to its end with run_to_end. The cases cover the headers sent, head
 * and body reporting, the body bound, the redirect cap, the on_head callback and proxy CONNECT
 * handling. They also cover protocol refusal, the split between Send and Body errors, a thread
 * left free while waiting, memory exhaustion and text decoding.
 */
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_future.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

#include "platform/http/testing/loopback_server.h"
#include "platform/tasks/testing/run_to_end.h"
#include "testing/allocation_limit.h"

namespace tallyvane::http {
namespace {

using namespace std::chrono_literals;

// Bodies up to 1 MiB.
ClientOptions bounded(std::uint64_t max_body_bytes = 1 << 20) {
  ClientOptions options;
  options.max_body_bytes = max_body_bytes;
  return options;
}

ClientOptions total_timeout(std::chrono::milliseconds limit) {
  ClientOptions options = bounded();
  options.total_timeout = limit;
  return options;
}

// A new client per call, so no connection or handle state is shared between requests.
Result get(const std::string& url, ClientOptions options = bounded(), std::vector<Header> headers = {}) {
  auto client = HttpClient::create(options);
  EXPECT_TRUE(client.has_value());
  return tasks::run_to_end(http_get(*client, url, std::move(headers)));
}

// Answers one connection and keeps the request head exactly as it came.
struct RawRequestCatcher {
  // Members are initialised in declaration order, so io and the acceptor exist before the thread
  // below starts using them. Binding to port 0 lets the system pick a free port.
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
  std::string head;
  std::thread thread{[this] {
    asio::ip::tcp::socket socket(io);
    acceptor.accept(socket);
    // A GET has no body, so everything up to the blank line is the whole request head.
    asio::read_until(socket, asio::dynamic_buffer(head), "\r\n\r\n");
    asio::write(socket, asio::buffer(std::string_view("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")));
  }};
  std::string url() const { return "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/f"; }
  // Joining here, before the members are destroyed, keeps the thread from touching a destroyed
  // acceptor or io.
  ~RawRequestCatcher() { thread.join(); }
};

TEST(HttpClient, SendsExactlyTheGivenHeadersInOrder) {
  struct Case {
    std::vector<Header> headers;
    std::string expected_after_host;
  };
  // The Host line always comes first and is checked separately. The third case sends no headers
  // and expects nothing after Host, which shows that curl's default Accept was removed.
  const Case cases[] = {
      {{{"User-Agent", "UA/1"}, {"Accept", "text/plain"}, {"Accept-Language", "zh-CN"}, {"Connection", "keep-alive"}},
       "User-Agent: UA/1\r\nAccept: text/plain\r\nAccept-Language: zh-CN\r\nConnection: keep-alive\r\n\r\n"},
      {{{"User-Agent", "quarrin-update"}}, "User-Agent: quarrin-update\r\n\r\n"},
      {{}, "\r\n"},
  };
  for (const Case& c : cases) {
    RawRequestCatcher catcher;
    auto result = get(catcher.url(), bounded(), c.headers);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->body, "ok");
    std::string port = std::to_string(catcher.acceptor.local_endpoint().port());
    EXPECT_EQ(catcher.head, "GET /f HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" + c.expected_after_host);
  }
}

TEST(HttpClient, ReportsStatusHeadAndBody) {
  LoopbackServer server;
  server.server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("body bytes", "text/plain; charset=gbk");
  });
  server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/html");
  });
  server.server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
      sink.write("abc", 3);
      sink.done();
      return true;
    });
  });
  server.server.Get("/moved", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
  server.start();

  struct Case {
    std::string path;
    bool read_error_body;
    long status;
    std::string content_type;
    std::optional<std::uint64_t> length;
    std::string body;
  };
  // /moved is followed to /ok. /missing without read_error_body still reports its head fields
  // (length 8) with an empty body. The chunked route declares no length, so content_length is
  // nullopt.
  const Case cases[] = {
      {"/ok", false, 200, "text/plain; charset=gbk", 10, "body bytes"},
      {"/moved", false, 200, "text/plain; charset=gbk", 10, "body bytes"},
      {"/missing", false, 404, "text/html", 8, ""},
      {"/missing", true, 404, "text/html", 8, "not here"},
      {"/chunked", false, 200, "application/octet-stream", std::nullopt, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ClientOptions options = bounded();
    options.read_error_body = c.read_error_body;
    auto result = get(server.url(c.path), options);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->content_type, c.content_type);
    EXPECT_EQ(result->content_length, c.length);
    EXPECT_EQ(result->body, c.body);
  }
}

TEST(HttpClient, ReadsNoBodyPastItsBound) {
  LoopbackServer server;
  // "/declared/N" and "/streamed/N": N bytes with and without Content-Length.
  server.server.Get(R"(/(declared|streamed)/(\d+))", [](const httplib::Request& request, httplib::Response& res) {
    std::string body(std::stoul(request.matches[2]), 'b');
    if (request.matches[1] == "declared") {
      res.set_content(body, "text/plain");
      return;
    }
    res.set_chunked_content_provider("text/plain", [body](size_t offset, httplib::DataSink& sink) {
      // In pieces, so that the bound is met while the body arrives.
      size_t piece = std::min<size_t>(100, body.size() - offset);
      if (piece > 0) sink.write(body.data() + offset, piece);
      if (offset + piece == body.size()) sink.done();
      return true;
    });
  });
  server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content(std::string(5000, 'm'), "text/plain");
  });
  server.start();

  struct Case {
    std::string path;
    std::string error;  // empty: the whole body arrives
  };
  // Against a bound of 1000: 1000 bytes pass both ways. A declared 1001 is refused at the head
  // with the declared-length message, and a streamed body is refused as it arrives with the other
  // message. The 5000-byte 404 is skipped unread, so it succeeds.
  const Case cases[] = {
      {"/declared/1000", ""},
      {"/streamed/1000", ""},
      {"/declared/1001", "the declared body of 1001 bytes is longer than the limit of 1000 bytes"},
      {"/streamed/1001", "the body is longer than the limit of 1000 bytes"},
      {"/streamed/100000", "the body is longer than the limit of 1000 bytes"},
      // A body that is not read is not measured.
      {"/missing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto result = get(server.url(c.path), bounded(1000));
    if (c.error.empty()) {
      ASSERT_TRUE(result.has_value()) << result.error().message;
      // Only a 200 body is compared; the /missing case passes with status 404 and no body.
      if (result->status == 200) {
        EXPECT_EQ(result->body, std::string(1000, 'b'));
      }
      continue;
    }
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::Body);
    EXPECT_EQ(result.error().message, c.error);
  }
}

TEST(HttpClient, FollowsAtMostTenRedirects) {
  LoopbackServer server;
  std::atomic<int> loop_requests = 0;
  // "/hop/N" redirects N times before it answers.
  server.server.Get(R"(/hop/(\d+))", [](const httplib::Request& request, httplib::Response& res) {
    int left = std::stoi(request.matches[1]);
    if (left == 0) {
      res.set_content("end", "text/plain");
      return;
    }
    res.set_redirect("/hop/" + std::to_string(left - 1));
  });
  server.server.Get("/loop", [&](const httplib::Request&, httplib::Response& res) {
    ++loop_requests;
    res.set_redirect("/loop");
  });
  server.start();
  // Ties the case numbers below to the constant: /hop/10 needs exactly ten redirects, /hop/11
  // needs eleven.
  static_assert(MAX_REDIRECTS == 10);

  auto ten = get(server.url("/hop/10"));
  ASSERT_TRUE(ten.has_value()) << ten.error().message;
  EXPECT_EQ(ten->body, "end");

  for (const std::string path : {"/hop/11", "/loop"}) {
    SCOPED_TRACE(path);
    auto result = get(server.url(path));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::Send);
    // This is curl's own error text, passed through unchanged.
    EXPECT_EQ(result.error().message, "Maximum (10) redirects followed");
  }
  // The eleventh redirect is not followed, so /loop is requested eleven times.
  EXPECT_EQ(loop_requests, 11) << "the first request and ten redirects";
}

// Answers one request with `answer`, then closes the connection; `request`
// holds the head of the request it answered.
struct RawAnswer {
  // answer and request are declared before the thread member, so they are initialised before the
  // thread reads and writes them.
  explicit RawAnswer(std::string answer) : answer(std::move(answer)) {}
  std::string answer;
  std::string request;
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
  std::thread thread{[this] {
    asio::ip::tcp::socket socket(io);
    acceptor.accept(socket);
    asio::read_until(socket, asio::dynamic_buffer(request), "\r\n\r\n");
    // The socket goes out of scope when the lambda returns, which closes the connection after the
    // answer.
    asio::write(socket, asio::buffer(answer));
  }};
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()); }
  std::string url() const { return origin() + "/f"; }
  ~RawAnswer() { thread.join(); }
};

TEST(HttpClient, TellsTheHeadBeforeItsBodyIsRead) {
  LoopbackServer server;
  server.server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/x"); });
  server.server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
  server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.start();

  struct Head {
    long status;
    std::optional<std::uint64_t> length;
    std::string content_type;
    bool body_empty;
  };
  std::vector<Head> heads;
  ClientOptions options = bounded();
  options.on_head = [&](const Response& head) {
    heads.push_back({head.status, head.content_length, head.content_type, head.body.empty()});
  };

  // A body cut short: its head has been told all the same.
  RawAnswer cut("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\nonly ten b");
  auto result = get(cut.url(), options);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ErrorKind::Body);
  // The head was reported once, with its body still empty, before the cut-short body turned into a
  // Body error.
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].status, 200);
  EXPECT_EQ(heads[0].length, 100u);
  EXPECT_EQ(heads[0].content_type, "text/plain");
  EXPECT_TRUE(heads[0].body_empty);

  // Only the final head of a redirected request, and a head whose body is skipped.
  heads.clear();
  // The redirect's own head is not reported, only the 200 it leads to. The 404 head is reported
  // even though its body is skipped.
  ASSERT_TRUE(get(server.url("/moved"), options).has_value());
  ASSERT_TRUE(get(server.url("/missing"), options).has_value());
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0].status, 200);
  EXPECT_EQ(heads[0].length, 2u);
  EXPECT_EQ(heads[1].status, 404);

  // No head, no call.
  heads.clear();
  // Nothing is expected to listen on loopback port 1, so no head ever arrives.
  EXPECT_FALSE(get("http://127.0.0.1:1/", options).has_value());
  EXPECT_TRUE(heads.empty());
}

// Sets the environment variable `name` to `value` (unsets it for nullopt)
// until the end of the scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
    // The previous value is copied now, because the pointer getenv returns may not survive later
    // setenv calls.
    if (const char* was = std::getenv(name)) previous_ = was;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }
  ~ScopedEnvironment() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// Behind an https proxy from the environment, the proxy's answer to CONNECT
// is not the server's head. A tunnel that closes before any server answered,
// or a refused one, is a request failure, and no head is told.
TEST(HttpClient, TheProxysAnswerToConnectIsNoHead) {
  // A tunnel accepted and then closed at once, and a tunnel refused with 403.
  const std::pair<const char*, const char*> answers[] = {
      {"tunnel closed at once", "HTTP/1.1 200 Connection established\r\n\r\n"},
      {"tunnel refused", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const auto& [name, answer] : answers) {
    SCOPED_TRACE(name);
    RawAnswer proxy(answer);
    // The upper-case and no_proxy variables are cleared so that they can neither override the
    // proxy nor exempt the host.
    ScopedEnvironment https_proxy("https_proxy", proxy.origin());
    ScopedEnvironment upper_https_proxy("HTTPS_PROXY", std::nullopt);
    ScopedEnvironment no_proxy("no_proxy", std::nullopt);
    ScopedEnvironment upper_no_proxy("NO_PROXY", std::nullopt);
    int heads = 0;
    ClientOptions options = total_timeout(60s);
    options.on_head = [&](const Response&) { ++heads; };

    // The host is never resolved by the client: through the proxy, the request becomes a CONNECT
    // to it.
    auto result = get("https://updates.tallyvane.invalid/manifest.json", options);

    ASSERT_FALSE(result.has_value());
    // The proxy's head is suppressed before the head callback, so final_head_complete stays false
    // and the failure counts as Send.
    EXPECT_EQ(result.error().kind, ErrorKind::Send) << result.error().message;
    EXPECT_FALSE(result.error().message.empty());
    EXPECT_EQ(heads, 0);
    EXPECT_TRUE(proxy.request.starts_with("CONNECT updates.tallyvane.invalid:443 HTTP/1.1\r\n")) << proxy.request;
  }
}

TEST(HttpClient, RefusesEveryProtocolButHttpAndHttps) {
  LoopbackServer server;
  server.server.Get(
      "/to-ftp", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1:1/file"); });
  server.server.Get("/to-file",
                    [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
  server.start();
  // Direct ftp and file URLs, redirects to those schemes, and text that is no URL all fail before
  // any head, hence Send.
  for (const std::string& url : {std::string("ftp://127.0.0.1:1/f"), std::string("file:///etc/hostname"),
                                 server.url("/to-ftp"), server.url("/to-file"), std::string("not a url")}) {
    SCOPED_TRACE(url);
    auto result = get(url);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::Send);
    EXPECT_FALSE(result.error().message.empty());
  }
}

TEST(HttpClient, TellsSendFailuresFromBodyFailures) {
  // Held until the cases are done, far past the time-outs, so that however
  // late the client's timers fire the answer is still held back.
  std::atomic<bool> release = false;
  auto hold = [&] {
    // Waits until release is set, or at most 120 s so that a failed test cannot hang the server.
    auto end = std::chrono::steady_clock::now() + 120s;
    while (!release && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
  };
  LoopbackServer server;
  server.server.Get("/slow-head", [&](const httplib::Request&, httplib::Response& res) {
    hold();
    res.set_content("late", "text/plain");
  });
  server.server.Get("/slow-body", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) {
        sink.write("a", 1);
        return true;
      }
      hold();
      sink.done();
      return true;
    });
  });
  server.start();
  // A closed port: bind one, take its number and release it.
  int closed_port = [] {
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
    return int(acceptor.local_endpoint().port());
  }();

  struct Case {
    std::string name;
    std::string url;
    ClientOptions options;
    ErrorKind kind;
  };
  ClientOptions slow_transfer = bounded();
  slow_transfer.low_speed = LowSpeedLimit{1, 1s};
  // A refused connection and a head held past 300 ms end as Send because no head arrived. In the
  // slow-body cases the head and one byte arrive first, so the 300 ms time-out and a speed of 1
  // byte per second over 1 s both end as Body.
  const Case cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(closed_port) + "/", bounded(), ErrorKind::Send},
      {"head past the total time-out", server.url("/slow-head"), total_timeout(300ms), ErrorKind::Send},
      {"body past the total time-out", server.url("/slow-body"), total_timeout(300ms), ErrorKind::Body},
      {"body below the speed limit", server.url("/slow-body"), slow_transfer, ErrorKind::Body},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = get(c.url, c.options);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, c.kind);
    EXPECT_FALSE(result.error().message.empty());
  }
  // Lets the held handlers return so that the server can shut down.
  release = true;
}

TEST(HttpClient, AwaitingLeavesTheThreadFree) {
  // The answer waits for the timer: a request that blocks the thread gets
  // its answer only after the server gave up waiting, before the timer.
  std::atomic<bool> timer_fired = false;
  LoopbackServer server;
  server.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    auto end = std::chrono::steady_clock::now() + 30s;
    while (!timer_fired && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
    res.set_content("done", "text/plain");
  });
  server.start();

  asio::io_context io;  // one thread: the timer fires only if the request does not block it
  std::vector<std::string> events;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto client = HttpClient::create(total_timeout(60s));
        auto request = http_get(*client, server.url("/slow"), {});
        auto result = co_await std::move(request);
        events.push_back(result ? result->body : result.error().message);
      },
      asio::detached);
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        asio::steady_timer timer(io, 50ms);
        co_await timer.async_wait(asio::use_awaitable);
        events.push_back("timer");
        timer_fired = true;
      },
      asio::detached);
  io.run();
  // The timer ran while the request was still waiting, and the answer came after it.
  EXPECT_EQ(events, (std::vector<std::string>{"timer", "done"}));
}

// Running out of memory while a body comes in: at the head, where a declared
// length is reserved at once, or while a body without one grows. The
// transfer stops with a body failure instead of throwing through curl's C
// frames, and the same client serves the next request.
TEST(HttpClientOutOfMemory, StopsTheTransferAndServesTheNextRequest) {
  // An 8 MiB body, with allocations refused from 1 MiB up, so both the reservation at the head and
  // a growing body hit the limit.
  constexpr size_t kBodyBytes = 8 << 20;
  constexpr size_t kRefusedFrom = 1 << 20;
  // Made before the limit is set; the server sends it in pieces, so that it
  // needs no large block of its own while the limit holds.
  const std::string body(kBodyBytes, 'b');
  constexpr size_t kPiece = 16 << 10;
  LoopbackServer server;
  // Declares its length, so the client reserves the whole 8 MiB at the head and fails there.
  server.server.Get("/declared", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(body.size(), "text/plain", [&](size_t offset, size_t length, httplib::DataSink& sink) {
      return sink.write(body.data() + offset, std::min(length, kPiece));
    });
  });
  server.server.Get("/streamed", [&](const httplib::Request&, httplib::Response& res) {
    // Sends no length, so the body grows by appends until one of them is refused.
    res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
      size_t piece = std::min(kPiece, body.size() - offset);
      if (piece == 0) {
        sink.done();
        return true;
      }
      return sink.write(body.data() + offset, piece);
    });
  });
  server.start();

  for (std::string path : {"/declared", "/streamed"}) {
    SCOPED_TRACE(path);
    ClientOptions options = total_timeout(60s);
    options.max_body_bytes = kBodyBytes;
    auto client = HttpClient::create(options);
    ASSERT_TRUE(client.has_value());
    Result refused;
    {
      // The limit holds only for this block; the next request runs without it.
      test_support::AllocationLimit limit(kRefusedFrom, test_support::LimitedThreads::All);
      refused = tasks::run_to_end(http_get(*client, server.url(path), {}));
    }
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, ErrorKind::Body);
    EXPECT_EQ(refused.error().message, "std::bad_alloc");

    // The same client succeeds afterwards, so the failed transfer left its handle usable.
    auto next = tasks::run_to_end(http_get(*client, server.url(path), {}));
    ASSERT_TRUE(next.has_value()) << next.error().message;
    EXPECT_EQ(next->status, 200);
    // EXPECT_TRUE with only the size in the message, to avoid printing 8 MiB on a mismatch.
    EXPECT_TRUE(next->body == body) << "a body of " << next->body.size() << " bytes";
  }
}

TEST(ResponseStatus, WritesTheStandardReasonPhrase) {
  // 299 and 599 have no standard phrase and get the placeholder text.
  const std::pair<long, std::string> cases[] = {
      {200, "200 OK"},
      {404, "404 Not Found"},
      {418, "418 I'm a teapot"},
      {503, "503 Service Unavailable"},
      {299, "299 <unknown status code>"},
      {599, "599 <unknown status code>"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(response_status(status), text);
}

// A body served with a content type, and the text it decodes to.
struct DecodeCase {
  std::string name;
  std::string content_type;
  std::string body;
  std::string text;
};

TEST(ResponseText, DecodesByCharsetAndByteOrderMark) {
  const DecodeCase cases[] = {
      {"no charset means UTF-8", "text/plain", "\xE5\x8F\x8C", "\xE5\x8F\x8C"},
      {"no Content-Type", "", "a b", "a b"},
      {"gbk", "text/plain; charset=gbk", "\xCB\xAB", "\xE5\x8F\x8C"},
      {"quoted, upper case", "text/plain;Charset=\"ISO-8859-1\"", "\xE9", "\xC3\xA9"},
      {"unknown label falls back to UTF-8", "text/plain; charset=no-such-thing", "\xC3\xA9", "\xC3\xA9"},
      {"UTF-8 mark dropped", "text/plain",
       "\xEF\xBB\xBF"
       "2024001",
       "2024001"},
      {"mark wins over charset", "text/plain; charset=gbk", "\xEF\xBB\xBF\xE5\x8F\x8C", "\xE5\x8F\x8C"},
      {"UTF-16LE mark", "text/plain",
       std::string("\xFF\xFE"
                   "1\0 \0",
                   6),
       "1 "},
      {"UTF-16BE mark", "text/plain",
       std::string("\xFE\xFF\0"
                   "1\0 ",
                   6),
       "1 "},
      {"malformed UTF-8", "text/plain",
       "a\xFF"
       "b\xE5\x8F",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"unpaired surrogate", "text/plain",
       std::string("\xFF\xFE\x00\xD8"
                   "a\0",
                   6),
       "\xEF\xBF\xBD"
       "a"},
      {"empty", "text/plain", "", ""},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Response response;
    response.content_type = c.content_type;
    response.body = c.body;
    EXPECT_EQ(response_text(response), c.text);
  }
}

TEST(ResponseText, DecodesABodyOfManyPiecesWhole) {
  auto repeat = [](std::string_view piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
  };
  // Long enough to pass through the decoder in many pieces, with a one-byte
  // prefix so that multi-byte sequences straddle the pieces' edges.
  constexpr size_t kTimes = 50000;
  const DecodeCase cases[] = {
      {"UTF-8", "text/plain", "a" + repeat("\xE5\x8F\x8C", kTimes), "a" + repeat("\xE5\x8F\x8C", kTimes)},
      {"gbk", "text/plain; charset=gbk", "a" + repeat("\xCB\xAB", kTimes), "a" + repeat("\xE5\x8F\x8C", kTimes)},
      {"UTF-16LE pairs", "text/plain",
       std::string("\xFF\xFE"
                   "a\0",
                   4) +
           repeat(std::string_view("\x3D\xD8\x00\xDE", 4), kTimes),
       "a" + repeat("\xF0\x9F\x98\x80", kTimes)},
      {"malformed", "text/plain", repeat("a\xFF", kTimes), repeat("a\xEF\xBF\xBD", kTimes)},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Response response;
    response.content_type = c.content_type;
    response.body = c.body;
    std::string text = response_text(response);
    // Sizes are compared first so that a mismatch reports two numbers instead of the long strings.
    EXPECT_EQ(text.size(), c.text.size());
    // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing both very long texts.
    EXPECT_TRUE(text == c.text);
  }
}

}  // namespace
}  // namespace tallyvane::http
