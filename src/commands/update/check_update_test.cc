/*
 * Tests the facility update check through applications built like the real start-up, with the
 * updater settings given as plugin JSON. Each case starts a loopback server, points the endpoint
 * template at it, runs check_update on the application's handle with standard error captured, and
 * compares the reply and the log. The cases cover the outcome mapping, the configured version, and
 * each way the updater cannot be obtained.
 */
#include <gtest/gtest.h>

#include "commands/update/check.h"
#include "commands/update/testing/run_task.h"
#include "config/app_context.h"
#include "platform/http/testing/loopback_server.h"
#include "platform/updater/testing/check_limits.h"

namespace tallyvane::update {
namespace {

constexpr const char* kManifestPath = "/software/quarrin/linux-x86_64/latest.json";
// The server answers only kManifestPath, so a case can pass only if the facility fills {{target}}
// with linux-x86_64.
constexpr const char* kEndpointPath = "/software/quarrin/{{target}}/latest.json";

// The application as start-up builds it, with the given plugin settings; its
// checks take the generous limits, since the loopback servers answer.
std::unique_ptr<app::Application> build_app(nlohmann::json plugins, std::string version = "0.0.8",
                                            bool with_updater = true) {
  config::AppContext context = config::build_app_context({});
  context.config.plugins = std::move(plugins);
  // The facility compares against this configured version, as ComparesWithTheConfiguredVersion
  // shows with 0.0.9 against 0.0.9.
  context.config.version = std::move(version);
  app::Builder builder;
  // Leaving the facility out makes app.facility return null in check_update.
  if (with_updater) builder.plugin(std::make_shared<updater::UpdaterFacility>(kGenerousLimits));
  return std::move(builder.build(std::move(context)).value());
}

nlohmann::json updater_entry(const std::string& endpoint) {
  // The pubkey entry must be present for the updater to be built (see the last failure case), but
  // these checks never use its value.
  return {{"updater", {{"endpoints", {endpoint}}, {"pubkey", "unused here"}}}};
}

struct Answer {
  app::Reply reply;
  std::string log;
};

Answer check(app::Application& application) {
  ::testing::internal::CaptureStderr();
  app::Reply reply = run_task(check_update(application.handle()));
  return {std::move(reply), ::testing::internal::GetCapturedStderr()};
}

TEST(CheckUpdateTest, AnswersTheFacilitysOutcome) {
  struct Case {
    std::string manifest;
    int status;
    app::Reply reply;
    std::string log;
  };
  // Dates are re-rendered: "2024-03-05T07:08:09Z" becomes "2024-03-05 7:08:09.0 +00:00:00". A date
  // that does not parse, or a body that is not a string, becomes null. This answer has no url
  // field.
  const Case cases[] = {
      {R"({"version":"0.0.8","body":"n","date":"2024-03-05T07:08:09Z"})", 200,
       R"({"available":false,"version":null,"body":null,"date":null})", "No updates available\n"},
      {R"({"version":"0.0.9"})", 200, R"({"available":true,"version":"0.0.9","body":null,"date":null})",
       "Update available: 0.0.9\n"},
      {R"({"version":"0.0.10","body":"Notes","date":"2024-03-05T18:30:00+08:00"})", 200,
       R"({"available":true,"version":"0.0.10","body":"Notes","date":"2024-03-05 18:30:00.0 +08:00:00"})",
       "Update available: 0.0.10\n"},
      {R"({"version":"0.1.0","date":"2024-03-05T07:08:09Z","url":"x"})", 200,
       R"({"available":true,"version":"0.1.0","body":null,"date":"2024-03-05 7:08:09.0 +00:00:00"})",
       "Update available: 0.1.0\n"},
      {R"({"version":"0.1.0","body":["a"],"date":"5 March 2024"})", 200,
       R"({"available":true,"version":"0.1.0","body":null,"date":null})", "Update available: 0.1.0\n"},
      {R"({"version":1})", 200, std::unexpected("Failed to check for updates: the release record has no version"),
       "Failed to check for updates: the release record has no version\n"},
      {R"({"version":"0.0.9"})", 404,
       std::unexpected("Failed to check for updates: the update server answered HTTP 404 Not Found"),
       "Failed to check for updates: the update server answered HTTP 404 Not Found\n"},
  };
  for (const Case& c : cases) {
    http::LoopbackServer server;
    server.server.Get(kManifestPath, [&c](const httplib::Request&, httplib::Response& response) {
      response.status = c.status;
      response.set_content(c.manifest, "application/json");
    });
    server.start();
    // A new application is built for each case so that it targets that case's server URL.
    auto application = build_app(updater_entry(server.url(kEndpointPath)));
    Answer answer = check(*application);
    EXPECT_EQ(answer.reply, c.reply) << c.manifest;
    EXPECT_EQ(answer.log, c.log) << c.manifest;
  }
}

TEST(CheckUpdateTest, ComparesWithTheConfiguredVersion) {
  http::LoopbackServer server;
  server.server.Get(kManifestPath, [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"version":"0.0.9"})", "application/json");
  });
  server.start();
  auto application = build_app(updater_entry(server.url(kEndpointPath)), "0.0.9");
  EXPECT_EQ(check(*application).reply, app::Reply(R"({"available":false,"version":null,"body":null,"date":null})"));
}

// Each case fails before any check begins, so the log must stay empty.
TEST(CheckUpdateTest, FailsToGetAnUnusableUpdater) {
  struct Case {
    std::unique_ptr<app::Application> application;
    std::string message;
  };
  Case cases[] = {
      {build_app(updater_entry("http://127.0.0.1:1/x"), "0.0.8", false),
       "Failed to get updater: the updater facility is not registered"},
      {build_app(nlohmann::json::object()), "Failed to get updater: the configuration has no updater entry"},
      {build_app({{"updater", {{"endpoints", nlohmann::json::array()}, {"pubkey", "k"}}}}),
       "Failed to get updater: the updater entry names no endpoint"},
      {build_app({{"updater", {{"endpoints", {"http://127.0.0.1:1/x"}}}}}),
       "Failed to get updater: the updater entry has no pubkey"},
  };
  for (Case& c : cases) {
    Answer answer = check(*c.application);
    EXPECT_EQ(answer.reply, app::Reply(std::unexpected(c.message)));
    EXPECT_EQ(answer.log, "");
  }
}

}  // namespace
}  // namespace tallyvane::update
