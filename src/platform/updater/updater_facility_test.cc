/*
 * Tests Updater against endpoints of its own: URL filling, the compiled-in configuration, a server
 * that never answers, limits on body size and redirects, and each outcome of a served release
 * record. Each check runs as a coroutine on the worker pool while the test thread waits on a
 * future. Loopback handlers answer at "<folder>/linux-x86_64.json", which the endpoints reach
 * through "{{target}}".
 */
#include "platform/updater/updater_facility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/use_future.hpp>

#include "config/app_context.h"
#include "platform/http/testing/loopback_server.h"
#include "platform/signature/minisign.h"
#include "platform/tasks/runtime.h"
#include "platform/updater/constants.h"
#include "platform/updater/testing/check_limits.h"

namespace tallyvane::updater {
namespace {

using namespace std::chrono_literals;
using update::kGenerousLimits;

TEST(UpdaterTest, FillsInTheBuildTarget) {
  struct Case {
    const char* endpoint;
    const char* url;
  };
  const Case cases[] = {
      {"https://u.example/software/quarrin/{{target}}/latest.json",
       "https://u.example/software/quarrin/linux-x86_64/latest.json"},
      {"https://u.example/{{target}}/{{target}}.json", "https://u.example/linux-x86_64/linux-x86_64.json"},
      {"https://u.example/latest.json", "https://u.example/latest.json"},
  };
  // An endpoint without the placeholder comes back as given, and repeated placeholders are all
  // filled.
  for (const Case& c : cases) EXPECT_EQ(Updater({.endpoint = c.endpoint, .pubkey = ""}, "0.0.8").manifest_url(), c.url);
}

// The facility reads the same manifest as the manual check, and the
// configured key is one the download can check signatures with.
TEST(UpdaterTest, TheCompiledInEntryNamesTheManualChecksManifest) {
  // Builds the app context with no arguments, so the plugin entry is read as the program ships it.
  auto settings = read_updater_settings(config::build_app_context({}).config.plugins);
  ASSERT_TRUE(settings.has_value()) << settings.error();
  EXPECT_EQ(Updater(*settings, "0.0.8").manifest_url(), update::UPDATE_MANIFEST_URL);
  // The configured pubkey must decode with the signature module's base64 key reader.
  EXPECT_TRUE(signature::parse_public_key_base64(settings->pubkey).has_value());
}

TEST(UpdaterTest, GivesUpOnASilentServer) {
  // Accepts connections (in the kernel's backlog) and never answers.
  asio::io_context io;
  // Port 0 lets the system pick a free port. The acceptor listens but never accepts, so
  // connections wait in the backlog and get no answer.
  asio::ip::tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
  std::string endpoint = "http://127.0.0.1:" + std::to_string(silent.local_endpoint().port()) + "/{{target}}.json";
  // The short limits keep the whole check to about half a second.
  Updater updater({.endpoint = endpoint, .pubkey = ""}, "0.0.8", {.connect = 200ms, .total = 500ms});
  // co_spawn with use_future runs the check on the worker pool, and get() blocks this thread until
  // it finishes.
  CheckOutcome outcome = asio::co_spawn(tasks::worker_pool(), updater.check(), asio::use_future).get();
  ASSERT_FALSE(outcome.has_value());
  // Only the prefix is checked, because the rest is the client's own error text.
  EXPECT_THAT(outcome.error(), ::testing::StartsWith("request to " + updater.manifest_url() + " failed: "));
}

TEST(UpdaterTest, GivesUpPastItsBounds) {
  http::LoopbackServer server;
  server.server.Get("/big/linux-x86_64.json", [](const httplib::Request&, httplib::Response& response) {
    std::string record = R"({"version":"0.0.9"})";
    // One byte over MANIFEST_MAX_BYTES, made of a valid record padded with spaces, so only the
    // size can fail it.
    response.set_content(record + std::string(update::MANIFEST_MAX_BYTES + 1 - record.size(), ' '), "text/json");
  });
  server.server.Get("/loop/linux-x86_64.json", [](const httplib::Request& request, httplib::Response& response) {
    // Redirects to its own path forever, so only the client's redirect limit ends it.
    response.set_redirect(request.path);
  });
  server.start();
  // The causes are the client's texts; the first shows the limit as 1048576 bytes and the body as
  // one byte more. Both arrive through the shared Send/Read message.
  const std::pair<std::string, std::string> cases[] = {
      {"/big", "the declared body of 1048577 bytes is longer than the limit of 1048576 bytes"},
      {"/loop", "Maximum (10) redirects followed"},
  };
  for (const auto& [folder, cause] : cases) {
    // kGenerousLimits keeps the time-outs out of the way, so only the size or redirect limit
    // decides.
    Updater updater({.endpoint = server.url(folder + "/{{target}}.json"), .pubkey = ""}, "0.0.8", kGenerousLimits);
    CheckOutcome outcome = asio::co_spawn(tasks::worker_pool(), updater.check(), asio::use_future).get();
    ASSERT_FALSE(outcome.has_value()) << folder;
    EXPECT_EQ(outcome.error(), "request to " + updater.manifest_url() + " failed: " + cause);
  }
}

TEST(UpdaterTest, AnswersEachOutcomeOfTheReleaseRecord) {
  http::LoopbackServer server;
  // Each folder serves one record: a full newer manifest, a bare newer version, the current
  // version, text that is not JSON, and a version that is a number.
  const std::pair<std::string, std::string> records[] = {
      {"/newer", R"({"version":"0.0.9","body":"notes","date":"2024-03-05T18:30:00.5+08:00","url":"x"})"},
      {"/bare", R"({"version":"0.0.9"})"},
      {"/same", R"({"version":"0.0.8","body":"notes"})"},
      {"/text", "not a record"},
      {"/numbered", R"({"version":1})"},
  };
  for (const auto& [folder, record] : records)
    server.server.Get(folder + "/linux-x86_64.json", [record](const httplib::Request&, httplib::Response& response) {
      response.set_content(record, "application/json");
    });
  server.start();
  // Each call builds a fresh Updater for one folder, with 0.0.8 as the current version.
  auto check = [&server](const std::string& folder) {
    Updater updater({.endpoint = server.url(folder + "/{{target}}.json"), .pubkey = ""}, "0.0.8", kGenerousLimits);
    return asio::co_spawn(tasks::worker_pool(), updater.check(), asio::use_future).get();
  };

  CheckOutcome newer = check("/newer");
  ASSERT_TRUE(newer.has_value()) << newer.error();
  ASSERT_TRUE(newer->has_value());
  EXPECT_EQ((*newer)->version, "0.0.9");
  EXPECT_EQ((*newer)->notes, "notes");
  // The fields stay local, "+08:00" becomes 8 * 3600 = 28800 seconds, and ".5" becomes 500000000
  // nanoseconds.
  EXPECT_EQ((*newer)->date, (ReleaseDate{.year = 2024,
                                         .month = 3,
                                         .day = 5,
                                         .hour = 18,
                                         .minute = 30,
                                         .nanosecond = 500'000'000,
                                         .utc_offset_seconds = 8 * 3600}));

  CheckOutcome bare = check("/bare");
  ASSERT_TRUE(bare.has_value()) << bare.error();
  ASSERT_TRUE(bare->has_value());
  // A record without body and date gives empty notes and an empty date.
  EXPECT_EQ((*bare)->notes, std::nullopt);
  EXPECT_EQ((*bare)->date, std::nullopt);

  CheckOutcome same = check("/same");
  ASSERT_TRUE(same.has_value()) << same.error();
  // The same version succeeds with no release, not with an error.
  EXPECT_EQ(*same, std::nullopt);

  // "/missing" has no handler, so the server answers 404. "/numbered" has a number as its version,
  // which reads as absent. For "/text", only the prefix is fixed, since the rest is the JSON
  // reader's message.
  const std::pair<std::string, std::string> failures[] = {
      {"/missing", "the update server answered HTTP 404 Not Found"},
      {"/text", "the release record is not JSON: "},
      {"/numbered", "the release record has no version"},
  };
  for (const auto& [folder, message] : failures) {
    CheckOutcome outcome = check(folder);
    ASSERT_FALSE(outcome.has_value()) << folder;
    EXPECT_THAT(outcome.error(), ::testing::StartsWith(message)) << folder;
  }
}

}  // namespace
}  // namespace tallyvane::updater
