/*
 * Tests the manual update check against local HTTP servers, capturing standard error so that each
 * answer and its log lines can be compared. ManifestServer serves a fixed body and status at the
 * platform's manifest path and records the User-Agent it receives. The cases cover version
 * comparison, the log sequence, bodies that are not a manifest, transport failures, the size and
 * redirect limits, and the build constants. The log lines show a current version of 0.0.8.
 */
#include "commands/update/check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "commands/update/testing/run_task.h"
#include "platform/http/testing/loopback_server.h"
#include "platform/updater/testing/check_limits.h"

namespace tallyvane::update {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// This is the path that FetchesThisPlatformsManifest asserts for UPDATE_MANIFEST_URL, so the
// server answers where the real check would ask.
constexpr const char* kManifestPath = "/software/quarrin/linux-x86_64/latest.json";
constexpr const char* kNoUpdate = R"({"available":false,"version":null,"body":null,"date":null,"url":null})";

struct Answer {
  app::Reply reply;
  std::string log;
};

// Runs the check to its end while standard error is captured, and returns the reply together with
// everything that was logged.
Answer check_at(const std::string& url, CheckLimits limits = kGenerousLimits) {
  ::testing::internal::CaptureStderr();
  app::Reply reply = run_task(check_update_manual({.url = url, .limits = limits}));
  return {std::move(reply), ::testing::internal::GetCapturedStderr()};
}

// Serves `body` as the manifest with `status`.
struct ManifestServer {
  // The handler captures this, so a ManifestServer must stay where it was built; each loop
  // iteration constructs a new one in place.
  explicit ManifestServer(std::string body, int status = 200) {
    server.server.Get(kManifestPath,
                      [this, body, status](const httplib::Request& request, httplib::Response& response) {
                        user_agent = request.get_header_value("User-Agent");
                        response.status = status;
                        response.set_content(body, "application/json");
                      });
    server.start();
  }
  Answer check() { return check_at(server.url(kManifestPath)); }
  http::LoopbackServer server;
  std::string user_agent;
};

TEST(CheckUpdateManualTest, ComparesTheManifestVersion) {
  struct Case {
    std::string manifest;
    std::string answer;
  };
  const Case cases[] = {
      {R"({"version":"0.0.8","body":"n","date":"d","url":"https://u/dl/a.exe"})", kNoUpdate},
      {R"({"version":"0.0.7","url":"https://u/dl/a.exe"})", kNoUpdate},
      {R"({"version":"0.0.8-beta"})", kNoUpdate},
      {R"({"version":"not a version"})", kNoUpdate},
      {R"({"version":"0.0.9","body":"Notes","date":"2024-03-05","url":"https://u/dl/a.exe"})",
       R"({"available":true,"version":"0.0.9","body":"Notes","date":"2024-03-05","url":"https://u/dl/a.exe"})"},
      {R"({"version":"0.0.10","url":"https://u/dl/a.exe"})",
       R"({"available":true,"version":"0.0.10","body":null,"date":null,"url":"https://u/dl/a.exe"})"},
      {R"({"version":"0.0.80"})", R"({"available":true,"version":"0.0.80","body":null,"date":null,"url":null})"},
      {R"({"version":"v1.0.0","body":["a"],"date":5,"url":{"x":1}})",
       R"({"available":true,"version":"v1.0.0","body":null,"date":null,"url":null})"},
      {R"({"version":"0.1.0","body":"","platforms":{"linux-x86_64":{"url":"x","signature":"y"}},"notes":"z"})",
       R"({"available":true,"version":"0.1.0","body":"","date":null,"url":null})"},
  };
  for (const Case& c : cases) {
    ManifestServer server(c.manifest);
    Answer answer = server.check();
    ASSERT_TRUE(answer.reply.has_value()) << c.manifest << ": " << answer.reply.error();
    EXPECT_EQ(*answer.reply, c.answer) << c.manifest;
    // Every request must carry the updater's User-Agent header.
    EXPECT_EQ(server.user_agent, UPDATER_USER_AGENT);
  }
}

// The log runs in order: start, URL, status, body, then the result.
TEST(CheckUpdateManualTest, LogsEachStep) {
  ManifestServer newer(R"({"version":"0.0.9"})");
  std::string url = newer.server.url(kManifestPath);
  EXPECT_EQ(newer.check().log,
            "[Update] Starting manual update check...\n"
            "[Update] Fetching from: " +
                url +
                "\n"
                "[Update] Response status: 200 OK\n"
                "[Update] Response body: {\"version\":\"0.0.9\"}\n"
                "[Update] Update available: 0.0.8 -> 0.0.9\n");
  ManifestServer same(R"({"version":"0.0.8"})");
  EXPECT_THAT(same.check().log, EndsWith("[Update] No update available\n"));
}

// A status of 404 or 500 ends the log at the status line, before any body line. A status of 299
// counts as success, so any 2xx status is accepted.
TEST(CheckUpdateManualTest, RejectsWhatIsNoManifest) {
  struct Case {
    std::string manifest;
    int status;
    std::string message;
    std::string last_log;
  };
  const Case cases[] = {
      {R"({"version":0.1})", 200, "No version field", "[Update] Response body: {\"version\":0.1}\n"},
      {R"(["0.0.9"])", 200, "No version field", "[Update] Response body: [\"0.0.9\"]\n"},
      {"{}", 200, "No version field", "[Update] Response body: {}\n"},
      {"", 200, "Failed to parse JSON: ", "[Update] Response body: \n"},
      {"{\"version\":", 200, "Failed to parse JSON: ", "[Update] Response body: {\"version\":\n"},
      {R"({"version":"0.0.9"})", 404, "HTTP 404 Not Found", "[Update] Response status: 404 Not Found\n"},
      {R"({"version":"0.0.9"})", 500, "HTTP 500 Internal Server Error",
       "[Update] Response status: 500 Internal Server Error\n"},
      {R"({"version":"0.0.9"})", 299, "", "[Update] Update available: 0.0.8 -> 0.0.9\n"},
  };
  for (const Case& c : cases) {
    ManifestServer server(c.manifest, c.status);
    Answer answer = server.check();
    // An empty message marks the case that must succeed.
    if (c.message.empty()) {
      EXPECT_TRUE(answer.reply.has_value()) << c.status;
    } else {
      ASSERT_FALSE(answer.reply.has_value()) << c.manifest;
      EXPECT_THAT(answer.reply.error(), StartsWith(c.message));
    }
    EXPECT_THAT(answer.log, EndsWith(c.last_log)) << c.manifest;
  }
}

// Each URL fails before a response head arrives: a listener that never answers, a port that is
// closed, the file and ftp schemes, and a redirect to a file URL.
TEST(CheckUpdateManualTest, TransportFailuresAreRequestFailures) {
  // Accepts connections (in the kernel's backlog) and never answers.
  asio::io_context io;
  asio::ip::tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::string silent_url = "http://127.0.0.1:" + std::to_string(silent.local_endpoint().port()) + kManifestPath;
  asio::ip::tcp::acceptor closed(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::string closed_url = "http://127.0.0.1:" + std::to_string(closed.local_endpoint().port()) + kManifestPath;
  // The port was read before the close, so the URL points at a port where nothing listens.
  closed.close();

  http::LoopbackServer redirects;
  redirects.server.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("file:///etc/hostname");
  });
  redirects.start();

  // The silent server never answers, so its short limits only decide how
  // soon it fails; every other case fails by itself, and its limits only end
  // a hang.
  const CheckLimits short_limits{.connect = 200ms, .total = 500ms};
  const std::pair<std::string, CheckLimits> cases[] = {
      {silent_url, short_limits},
      {closed_url, kGenerousLimits},
      {"file:///etc/hostname", kGenerousLimits},
      {"ftp://127.0.0.1:1/latest.json", kGenerousLimits},
      {redirects.url("/to-file"), kGenerousLimits},
  };
  for (const auto& [url, limits] : cases) {
    Answer answer = check_at(url, limits);
    ASSERT_FALSE(answer.reply.has_value()) << url;
    EXPECT_THAT(answer.reply.error(), StartsWith("Request failed: ")) << url;
    // The detail is whatever follows the prefix, and the log must repeat that same text.
    std::string detail = answer.reply.error().substr(std::string("Request failed: ").size());
    EXPECT_THAT(answer.log, HasSubstr("[Update] Request failed: " + detail + "\n"));
    EXPECT_THAT(answer.log, ::testing::Not(HasSubstr("Response status")));
  }
}

// Tests a body of exactly 1 MiB and one of 1 MiB plus one byte, each sent once with a declared
// length and once in chunks, plus a redirect that never ends.
TEST(CheckUpdateManualTest, GivesUpPastItsBounds) {
  static_assert(MANIFEST_MAX_BYTES == 1024 * 1024);
  // A manifest of exactly the bound, and one byte more: a version padded with blanks.
  auto manifest = [](size_t size) {
    std::string text = R"({"version":"0.0.9"})";
    // The blanks after the JSON are valid trailing white space, so only the byte count changes
    // between the two bodies.
    return text + std::string(size - text.size(), ' ');
  };
  const std::string at_the_bound = manifest(MANIFEST_MAX_BYTES);
  const std::string past_the_bound = manifest(MANIFEST_MAX_BYTES + 1);
  http::LoopbackServer server;
  server.server.Get(
      R"(/(declared|streamed)/(at|past))", [&](const httplib::Request& request, httplib::Response& response) {
        // The first capture chooses declared or streamed delivery, and the second chooses the body
        // that is at or past the bound.
        const std::string& body = request.matches[2] == "at" ? at_the_bound : past_the_bound;
        if (request.matches[1] == "declared") {
          response.set_content(body, "application/json");
          return;
        }
        // Sends 16 KiB pieces, so a body of 1048577 bytes goes as 64 full pieces and then a single
        // byte; the limit is crossed only at that last byte.
        response.set_chunked_content_provider("application/json", [&body](size_t offset, httplib::DataSink& sink) {
          size_t piece = std::min<size_t>(16 * 1024, body.size() - offset);
          sink.write(body.data() + offset, piece);
          if (offset + piece == body.size()) sink.done();
          return true;
        });
      });
  // Redirecting to itself exhausts the client's limit of 10 redirects.
  server.server.Get("/loop",
                    [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/loop"); });
  server.start();

  struct Case {
    std::string path;
    std::string message;  // empty: the manifest is read
  };
  const Case cases[] = {
      {"/declared/at", ""},
      {"/streamed/at", ""},
      {"/declared/past",
       "Failed to read response: the declared body of 1048577 bytes is longer than the limit of 1048576 bytes"},
      {"/streamed/past", "Failed to read response: the body is longer than the limit of 1048576 bytes"},
      {"/loop", "Request failed: Maximum (10) redirects followed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Answer answer = check_at(server.url(c.path));
    if (c.message.empty()) {
      ASSERT_TRUE(answer.reply.has_value()) << answer.reply.error();
      EXPECT_THAT(*answer.reply, StartsWith(R"({"available":true,"version":"0.0.9")"));
      continue;
    }
    ASSERT_FALSE(answer.reply.has_value());
    EXPECT_EQ(answer.reply.error(), c.message);
    // Every case except the loop receives a 200 head before failing, and a body that is too long
    // is never logged.
    bool head_arrived = c.path != "/loop";
    EXPECT_EQ(answer.log.find("[Update] Response status: 200 OK\n") != std::string::npos, head_arrived);
    EXPECT_THAT(answer.log, ::testing::Not(HasSubstr("Response body")));
  }
}

TEST(CheckUpdateManualTest, FetchesThisPlatformsManifest) {
  EXPECT_EQ(UPDATE_MANIFEST_URL, TALLYVANE_UPDATE_BASE_URL "/software/quarrin/linux-x86_64/latest.json");
  EXPECT_EQ(BUILD_TARGET, "linux-x86_64");
  CheckLimits defaults;
  EXPECT_EQ(defaults.connect, 10s);
  EXPECT_EQ(defaults.total, 30s);
}

}  // namespace
}  // namespace tallyvane::update
