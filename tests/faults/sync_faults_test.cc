// The synchronisation against a draw-result server that fails in the middle
// of an answer, and a synchronisation process killed while it stores a game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "draw_server.h"
#include "fault_fixture.h"
#include "testing/temp_dir.h"

namespace tallyvane::faults {
namespace {

using namespace std::chrono_literals;
using data_update::testing::create_database;
using ScratchDirectory = test_support::CurrentTempDir;
using data_update::testing::single;
using ::testing::StartsWith;

constexpr int kServed = 2024001;  // periods the server publishes

TEST(SyncAgainstAFaultyServer, TheGameFailsAndTheOthersGoOn) {
  struct Case {
    const char* name;
    std::string_view game;  // the game whose file is served faulty
    Fault fault;
    std::string target;   // of a redirect; "{file}" is a result file on this machine
    std::string message;  // what the failed game's line starts with; "{url}" is its file's address
    std::string body;     // served in place of the game's file when not empty
  };
  // Past the bound by one byte.
  const std::string oversized(data_update::RESULT_FILE_MAX_BYTES + 1, '\n');
  const Case cases[] = {
      {"500 with a result file as its body", "ssq", Fault::ServerError, "", "HTTP 500 Internal Server Error for {url}",
       ""},
      {"redirect to file://", "dlt", Fault::Redirect, "file://{file}", "Failed to fetch data: ", ""},
      {"redirect to ftp://", "fc3d", Fault::Redirect, "ftp://127.0.0.1:9/pl3_asc.txt", "Failed to fetch data: ", ""},
      {"body shorter than its Content-Length", "p3", Fault::Truncated, "", "Failed to read response: ", ""},
      {"connection reset in the middle of the body", "p5", Fault::ResetMidBody, "", "Failed to read response: ", ""},
      {"chunked body without its last chunk", "kl8", Fault::ChunkedCut, "", "Failed to read response: ", ""},
      {"redirect to itself", "qxc", Fault::Redirect, "{self}", "Failed to fetch data: Maximum (10) redirects followed",
       ""},
      {"body past the bound with its length", "ssq", Fault::None, "",
       "Failed to read response: the declared body of 33554433 bytes is longer than the limit of 33554432 bytes",
       oversized},
      {"body past the bound without a length", "dlt", Fault::Chunked, "",
       "Failed to read response: the body is longer than the limit of 33554432 bytes", oversized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::map<std::string, Rows> before = create_database_with_draws("data.db");
    // What a followed file:// redirect would read: lines the store would take.
    std::filesystem::path local_file = scratch.path() / "local_asc.txt";
    std::ofstream(local_file) << result_file(c.game, 5, 2025001);

    DrawServer server;
    std::string faulty_url;
    for (const LotterySource& source : LOTTERY_SOURCES) {
      Route route;
      route.body = result_file(source.code, 4, kServed);
      if (source.code == c.game) {
        route.fault = c.fault;
        route.target = c.target;
        if (auto at = route.target.find("{file}"); at != std::string::npos)
          route.target.replace(at, 6, local_file.string());
        faulty_url = server.url() + "/" + std::string(source.file_name);
        if (route.target == "{self}") route.target = faulty_url;
        if (!c.body.empty()) route.body = c.body;
      }
      server.put(std::string(source.file_name), route);
    }

    LoggedSync sync(server.url());
    // A body of 32 MiB may take a while on a busy machine.
    sync.settings.request_timeout = 120s;
    EXPECT_EQ(sync.run(), app::Reply("true"));

    std::string message = c.message;
    if (auto at = message.find("{url}"); at != std::string::npos) message.replace(at, 5, faulty_url);
    auto failures = sync.lines_with("Failed to sync");
    ASSERT_EQ(failures.size(), 1u) << sync.text();
    const LotterySource& failed = *std::find_if(LOTTERY_SOURCES.begin(), LOTTERY_SOURCES.end(),
                                                [&](const LotterySource& s) { return s.code == c.game; });
    std::string prefix = fmt::format("[DataUpdate] Failed to sync {}: ", failed.name);
    EXPECT_THAT(failures[0], StartsWith(prefix + message));
    if (message.ends_with(": ")) {
      EXPECT_GT(failures[0].size(), prefix.size() + message.size()) << "names the cause";
    }
    expect_the_others_stored(sync, scratch.path() / "data.db", before, c.game);
  }
}

// A kl8 file large enough that storing it takes a good while.
constexpr int kBigBatch = 40000;

TEST(SyncKilledWhileStoring, LeavesAnIntactDatabaseWithEveryEarlierDraw) {
  ScratchDirectory scratch;
  const std::filesystem::path data_db = scratch.path() / "data.db";
  std::map<std::string, Rows> before;
  {
    database::Connection db = create_database(data_db);
    store_draws(db, 3, kStoredBefore);
    store_game_draws(db, LOTTERY_SOURCES.back(), 2, kServed);  // kl8 periods the run rewrites
    before = contents(db.get());
  }
  DrawServer server;
  for (const LotterySource& source : LOTTERY_SOURCES) {
    int count = source.code == "kl8" ? kBigBatch : 10;
    server.put_file(std::string(source.file_name), result_file(source.code, count, kServed));
  }

  ChildProcess child({"sync", scratch.path().string(), server.url()});
  ASSERT_TRUE(child.wait_for(fmt::format("Fetched {} records for kl8", kBigBatch), 180s)) << child.transcript();
  // Kill once the store has pushed pages of its unfinished batch into the
  // file itself, so that the file on disk is torn until the journal is
  // played back.
  std::uintmax_t size_at_start = std::filesystem::file_size(data_db);
  auto deadline = std::chrono::steady_clock::now() + 180s;
  while (child.running() && std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    if (std::filesystem::file_size(data_db, error) > size_at_start + (4 << 20)) break;
    std::this_thread::sleep_for(1ms);
  }
  child.kill_now();
  int status = child.wait();
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before it was killed";
  std::string transcript = child.transcript();
  EXPECT_EQ(transcript.find("快乐8: Synced"), std::string::npos) << transcript;
  EXPECT_TRUE(std::filesystem::exists(scratch.path() / "data.db-journal")) << "killed with its batch unfinished";

  {
    auto connection = database::open_connection(data_db.string());
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(single(connection->get(), "PRAGMA integrity_check"), "ok");
    std::map<std::string, Rows> after = contents(connection->get());
    for (const auto& [table, rows] : before) EXPECT_TRUE(keeps_every_row(rows, after[table])) << table;
    // The six games stored before the kill are whole. The store writes a game
    // in one transaction, so the killed game, rewritten periods included, is
    // exactly as it was.
    for (const LotterySource& source : LOTTERY_SOURCES) {
      if (source.code == "kl8") continue;
      EXPECT_EQ(single(connection->get(), fmt::format("SELECT count(*) FROM {}", source.code)), "13") << source.code;
    }
    EXPECT_EQ(after["kl8"], before["kl8"]);
    EXPECT_EQ(single(connection->get(), "SELECT count(*) FROM sync_status WHERE lottery_type = 'kl8'"), "0");
  }

  // The next run finds a usable file and stores the whole batch.
  ChildProcess again({"sync", scratch.path().string(), server.url()});
  EXPECT_EQ(again.wait(), 0) << again.transcript();
  auto connection = database::open_connection(data_db.string());
  EXPECT_EQ(single(connection->get(), "SELECT count(*) FROM kl8"), std::to_string(kBigBatch + 3));
  EXPECT_EQ(single(connection->get(), "SELECT records_count FROM sync_status WHERE lottery_type = 'kl8'"),
            std::to_string(kBigBatch));
  EXPECT_EQ(single(connection->get(), "PRAGMA integrity_check"), "ok");
}

// A result file of exactly the bound made of `line` over and over, with
// blank lines to fill what is left.
std::string file_at_the_bound(std::string_view line) {
  std::string text;
  text.reserve(data_update::RESULT_FILE_MAX_BYTES);
  while (text.size() + line.size() <= data_update::RESULT_FILE_MAX_BYTES) text += line;
  text.append(data_update::RESULT_FILE_MAX_BYTES - text.size(), '\n');
  return text;
}

// Runs one synchronisation in a child process whose p3 file is at the bound,
// made of `line`; the run's peak resident memory must stay below 1 GiB.
void expect_peak_below_one_gib(std::string_view line, int exit_code, std::uint64_t synced) {
  ScratchDirectory scratch;
  create_database(scratch.path() / "data.db");
  DrawServer server;
  server.put_file("pl3_asc.txt", file_at_the_bound(line));  // every other game: 404

  ChildProcess child({"sync", scratch.path().string(), server.url()});
  int status = child.wait();
  std::string transcript = child.transcript();
  ASSERT_TRUE(WIFEXITED(status)) << transcript;
  EXPECT_EQ(WEXITSTATUS(status), exit_code) << transcript;
  size_t lines = data_update::RESULT_FILE_MAX_BYTES / line.size();
  EXPECT_THAT(transcript, ::testing::HasSubstr(fmt::format("Fetched {} records for p3", lines)));
  EXPECT_THAT(transcript, ::testing::HasSubstr(fmt::format("排列三: Synced {} records", synced)));
  long peak_mib = child.peak_resident_kib() / 1024;
  std::printf("peak resident memory: %ld MiB\n", peak_mib);
  ::testing::Test::RecordProperty("peak_resident_mib", static_cast<int>(peak_mib));
  EXPECT_LT(peak_mib, 1024);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "a sanitizer's own memory is no measure of the program's"
#else
#define SKIP_UNDER_SANITIZERS() (void)0
#endif

// The shortest lines that count: three one-byte fields make a line the run
// keeps (the store skips it); five make a p3 draw that is stored.
TEST(SyncOfAFileAtTheBound, OfThreeFieldLinesPeaksBelowOneGiB) {
  SKIP_UNDER_SANITIZERS();
  expect_peak_below_one_gib("1 2 3\n", 1, 0);
}

TEST(SyncOfAFileAtTheBound, OfStoredFiveFieldLinesPeaksBelowOneGiB) {
  SKIP_UNDER_SANITIZERS();
  expect_peak_below_one_gib("1 2 3 4 5\n", 0, data_update::RESULT_FILE_MAX_BYTES / 10);
}

}  // namespace
}  // namespace tallyvane::faults
