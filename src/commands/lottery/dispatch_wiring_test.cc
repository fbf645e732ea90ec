// The query commands as the page reaches them: through the dispatcher of a
// real application, with the state its setup hook registers.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "lib/dispatch.h"
#include "lib/startup.h"
#include "platform/app/application.h"
#include "platform/app/testing/call_and_wait.h"
#include "state/database/testing/fixture.h"
#include "testing/temp_dir.h"

namespace tallyvane::lottery {
namespace {

using database::testing::ScopedCurrentDirectory;
using nlohmann::json;
using test_support::TempDir;

class DispatchedQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    app::Builder builder;
    builder.setup(lib::setup_app).invoke_handler(lib::dispatch_command);
    application_ = std::move(*builder.build(config::build_app_context({})));
    ASSERT_TRUE(application_->run_setup().has_value());
    std::filesystem::create_directories(cwd_path_);
  }

  app::Reply call(std::string name, json args) {
    app::Reply reply = app::call_and_wait(*application_, std::move(name), std::move(args));
    EXPECT_NE(reply, app::Reply(std::unexpected(std::string("no answer in time"))));
    return reply;
  }

  std::unique_ptr<app::Application> application_;
  TempDir root_;
  std::filesystem::path cwd_path_ = root_ / "a/b/c";
};

TEST_F(DispatchedQueries, AnswerFromTheDataDbInTheCurrentFolder) {
  database::testing::create_schema_db(cwd_path_ / "data.db");
  database::testing::exec(cwd_path_ / "data.db", "INSERT INTO dlt (period, numbers) VALUES ('24001', '[1,2]')");
  ScopedCurrentDirectory cwd(cwd_path_);
  ::testing::internal::CaptureStderr();
  auto page = call("get_lottery_records",
                   json::parse(R"({"lotteryType": "dlt", "page": 1, "pageSize": 5, "sortDesc": false})"));
  ASSERT_TRUE(page.has_value()) << page.error();
  EXPECT_EQ(*page, R"({"data":[{"period":"24001","numbers":[1,2],"front_balls":[],"back_balls":[]}],)"
                   R"("page":1,"page_size":5,"total":1,"total_pages":1})");
  auto types = call("get_lottery_types", json::object());
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(types.has_value()) << types.error();
  EXPECT_EQ(json::parse(*types).size(), 7u);
  EXPECT_EQ(call("get_default_data_dir", json::object()).value(), json((root_ / "a/data").string()).dump());
  EXPECT_EQ(
      call("get_lottery_records", json::parse(R"({"lotteryType": "dlt", "page": 1, "pageSize": 0, "sortDesc": false})"))
          .error(),
      "Page size cannot be zero");
}

}  // namespace
}  // namespace tallyvane::lottery
