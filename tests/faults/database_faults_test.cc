// A data.db that cannot be written, that another process keeps locked past
// the busy time-out, that is damaged, or whose disk is full.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "draw_server.h"
#include "fault_fixture.h"
#include "testing/temp_dir.h"

namespace tallyvane::faults {
namespace {

using namespace std::chrono_literals;
using ScratchDirectory = test_support::CurrentTempDir;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The start of each game's line when its store fails.
std::string failed_store(const LotterySource& source) {
  static const std::map<std::string_view, std::string_view> kStoreNames = {
      {"ssq", "SSQ"}, {"dlt", "DLT"}, {"fc3d", "fc3d"}, {"p3", "p3"}, {"p5", "P5"}, {"qxc", "QXC"}, {"kl8", "KL8"}};
  return fmt::format("[DataUpdate] Failed to sync {}: Failed to insert {} record: ", source.name,
                     kStoreNames.at(source.code));
}

std::string message_of(const app::Reply& reply) { return reply ? "<a value>" : reply.error(); }

// The next answer of a "query" child, without its "value: " mark; the log
// lines of the queries come through the same pipe and are passed over.
std::optional<std::string> next_value(ChildProcess& child) {
  while (auto line = child.read_line()) {
    if (line->starts_with("value: ")) return line->substr(7);
    if (line->starts_with("message: ")) return std::nullopt;
  }
  return std::nullopt;
}

void serve_every_game(DrawServer& server) {
  for (const LotterySource& source : LOTTERY_SOURCES)
    server.put_file(std::string(source.file_name), result_file(source.code, 4, 2024001));
}

// Runs as a user whom file permissions bind: tests run as root, and root
// writes through any mode bits.
TEST(ReadOnlyDataDb, TheRunFailsEveryGameAndQueriesStillAnswer) {
  struct Case {
    const char* name;
    std::filesystem::perms folder;
    std::filesystem::perms file;
  };
  using std::filesystem::perms;
  const Case cases[] = {
      {"data.db read-only", perms::all, perms::owner_read | perms::group_read | perms::others_read},
      {"its folder read-only",
       perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec | perms::others_read |
           perms::others_exec,
       perms::all},
  };
  DrawServer server;
  serve_every_game(server);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::map<std::string, Rows> before = create_database_with_draws("data.db");
    std::filesystem::permissions("data.db", c.file);
    std::filesystem::permissions(scratch.path(), c.folder);

    ChildProcess sync({"sync", scratch.path().string(), server.url(), "unprivileged"});
    int status = sync.wait();
    std::string log = sync.transcript();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << log;
    for (const LotterySource& source : LOTTERY_SOURCES) EXPECT_THAT(log, HasSubstr(failed_store(source)));
    EXPECT_THAT(log, HasSubstr("Total records updated: 0"));
    EXPECT_EQ(contents(scratch.path() / "data.db"), before);

    ChildProcess query({"query", scratch.path().string(), "unprivileged", "get_lottery_types", "{}",
                        "get_lottery_records",
                        R"({"lotteryType": "kl8", "page": 1, "pageSize": 2, "sortDesc": true})"});
    auto types = next_value(query);
    ASSERT_TRUE(types) << query.transcript();
    for (const json& type : json::parse(*types)) EXPECT_EQ(type["total_count"], 3) << type;
    auto records = next_value(query);
    ASSERT_TRUE(records) << query.transcript();
    json page = json::parse(*records);
    EXPECT_EQ(page["total"], 3);
    EXPECT_EQ(page["data"][0]["period"], std::to_string(kStoredBefore + 2));
    std::filesystem::permissions(scratch.path(), perms::owner_all);
  }
}

TEST(LockedDataDb, CallsFailAfterTheBusyTimeOutAndNothingIsLost) {
  ScratchDirectory scratch;
  const std::map<std::string, Rows> before = create_database_with_draws("data.db");
  // One game has a file, so that the run meets the lock once.
  DrawServer server;
  server.put_file("pl3_asc.txt", result_file("p3", 4, 2024001));
  LoggedSync sync(server.url());

  ChildProcess holder({"hold-lock", (scratch.path() / "data.db").string()});
  ASSERT_EQ(holder.read_line(), "locked");

  CommandChannel channel;
  ::testing::internal::CaptureStderr();
  auto types = channel.call("get_lottery_types", json::object());
  auto records = channel.call("get_lottery_records",
                              json{{"lotteryType", "p3"}, {"page", 1}, {"pageSize", 5}, {"sortDesc", false}});
  app::Reply answer;
  std::thread syncing([&] { answer = sync.run(); });
  for (auto* reply : {&types, &records}) ASSERT_EQ(reply->wait_for(120s), std::future_status::ready);
  syncing.join();
  ::testing::internal::GetCapturedStderr();
  // Nothing was stored, and the games without a file failed first.
  ASSERT_FALSE(answer.has_value()) << *answer;
  EXPECT_EQ(answer.error(), fmt::format("Failed to sync 双色球: HTTP 404 Not Found for {}/ssq_asc.txt", server.url()));
  ASSERT_TRUE(holder.running()) << "the lock was held throughout";

  // The step that waited names the failure: preparing needs the schema, which
  // cannot be read past the lock. (The page's row count, before it, read as 0.)
  EXPECT_EQ(message_of(types.get()), "Failed to prepare statement: database is locked");
  EXPECT_EQ(message_of(records.get()), "Failed to prepare statement: database is locked");
  EXPECT_EQ(sync.lines_with("Failed to insert"),
            std::vector<std::string>{"[DataUpdate] Failed to sync 排列三: Failed to insert p3 record: "
                                     "database is locked"});

  holder.close_input();
  EXPECT_EQ(holder.wait(), 0);
  EXPECT_EQ(contents(scratch.path() / "data.db"), before);
  // Once the lock is gone, the same calls answer.
  ::testing::internal::CaptureStderr();
  auto page = channel.answer("get_lottery_records",
                             json{{"lotteryType", "p3"}, {"page", 1}, {"pageSize", 5}, {"sortDesc", false}});
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(page.has_value()) << page.error();
  EXPECT_EQ(json::parse(*page)["total"], 3);
  EXPECT_EQ(sync.run(), app::Reply("true"));
}

TEST(DamagedDataDb, CallsAndTheRunFailClearlyAndTheFileIsLeftAlone) {
  struct Case {
    const char* name;
    std::string bytes;                           // what data.db holds
    fmt::format_string<std::string_view> cause;  // the database's text in every message; "{}" is the table
  };
  const Case cases[] = {
      {"not a database", std::string(8192, 'x'), "file is not a database"},
      {"an empty file", "", "no such table: {}"},
  };
  DrawServer server;
  serve_every_game(server);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    std::ofstream("data.db", std::ios::binary) << c.bytes;
    auto cause = [&](std::string_view table) { return fmt::format(c.cause, std::string_view(table)); };

    CommandChannel channel;
    ::testing::internal::CaptureStderr();
    app::Reply types = channel.answer("get_lottery_types", json::object());
    app::Reply records = channel.answer("get_lottery_records",
                                        json{{"lotteryType", "kl8"}, {"page", 1}, {"pageSize", 5}, {"sortDesc", true}});
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(message_of(types), "Failed to prepare statement: " + cause("lottery_types"));
    EXPECT_EQ(message_of(records), "Failed to prepare statement: " + cause("kl8"));

    LoggedSync sync(server.url());
    app::Reply answer = sync.run();
    std::string text = sync.text();
    // A run that stored nothing because every game failed says so.
    EXPECT_EQ(answer,
              app::Reply(std::unexpected("Failed to sync 双色球: Failed to insert SSQ record: " + cause("ssq"))));
    for (const LotterySource& source : LOTTERY_SOURCES)
      EXPECT_THAT(text, HasSubstr(failed_store(source) + cause(source.code) + "\n"));

    std::ifstream file("data.db", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), c.bytes) << "the file is as it was";
  }
}

// A game whose draws fill the disk keeps those that fit, as a commit per row
// would, and fails; the games after it store. The p3 file holds a line too
// big for the disk among small ones, so the other games still find room.
TEST(FullDisk, TheGameKeepsTheRowsThatFitAndTheOthersStore) {
  constexpr size_t kDiskBytes = 2 << 20;
  constexpr int kFitting = 40;
  ScratchDirectory scratch;
  const std::map<std::string, Rows> before = create_database_with_draws("data.db");
  DrawServer server;
  serve_every_game(server);
  std::string p3 = result_file("p3", kFitting, 2024001);
  auto huge = make_line(std::to_string(2024001 + kFitting), 3, full_line_fields("p3"));
  huge[5] = std::string(2 * kDiskBytes, '7');
  p3 += fmt::format("{}\n", fmt::join(huge, " ")) + result_file("p3", 5, 2024002 + kFitting);
  server.put_file("pl3_asc.txt", p3);

  ChildProcess sync({"small-disk", std::to_string(kDiskBytes), scratch.path().string(), server.url()});
  int status = sync.wait();
  std::string log = sync.transcript();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << log;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  EXPECT_THAT(log,
              HasSubstr("[DataUpdate] Failed to sync 排列三: Failed to insert p3 record: database or disk is full\n"));
  EXPECT_THAT(log, HasSubstr("Total records updated: 24\n"));

  std::map<std::string, Rows> after = contents(scratch.path() / "stored.db");
  for (const LotterySource& source : LOTTERY_SOURCES) {
    SCOPED_TRACE(source.code);
    const Rows& rows = after[std::string(source.code)];
    EXPECT_TRUE(keeps_every_row(before.at(std::string(source.code)), rows));
    std::vector<std::string> periods;
    for (const auto& row : rows) periods.push_back(row[0]);
    int stored = source.code == "p3" ? kFitting : 4;
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) expected.push_back(std::to_string(kStoredBefore + i));
    for (int i = 0; i < stored; ++i) expected.push_back(std::to_string(2024001 + i));
    EXPECT_EQ(periods, expected);
  }
  // Every game but p3 is recorded as synchronised, with its count.
  std::vector<std::string> recorded;
  for (const auto& row : after["sync_status"]) recorded.push_back(fmt::format("{} {} {}", row[0], row[2], row[3]));
  EXPECT_EQ(recorded, (std::vector<std::string>{"dlt 4 completed", "fc3d 4 completed", "kl8 4 completed",
                                                "p5 4 completed", "qxc 4 completed", "ssq 4 completed"}));
}

}  // namespace
}  // namespace tallyvane::faults
