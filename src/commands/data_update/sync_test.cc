/*
 * Tests for the data-update sync that run it against a loopback HTTP server and a scratch data.db.
 * DrawServer serves one result file per game in LOTTERY_SOURCES and records each request's
 * headers. SyncRecorder holds the SyncSettings for a run and collects every log line in memory.
 * The tests drive check_data_update, force_data_update, fetch_result_lines and
 * sync_all_lottery_data, then compare the reply, the exact log and the rows left in data.db. Most
 * tests create data.db inside a ScratchDirectory before the run so that the run finds the file the
 * test reads back.
 */
#include "commands/data_update/sync.h"

#include <sqlite3.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "commands/data_update/commands.h"
#include "commands/data_update/testing/test_fixture.h"
#include "platform/http/testing/loopback_server.h"

namespace tallyvane::data_update {
namespace {

using namespace std::chrono_literals;
using database::Connection;
using testing::create_database;
using testing::make_line;
using testing::number_count_of;
using testing::rows;
using testing::run_to_end;
using ScratchDirectory = test_support::CurrentTempDir;
using testing::single;

// A result file of `count` full lines for `code`, periods 2024001 on.
std::string game_file(std::string_view code, int count, int first_period = 2024001) {
  // The bool comparison multiplies to 0 or 122, so kl8 lines get at least 122 fields whatever
  // find_game reports, and every other game keeps its own count.
  unsigned fields = std::max(database::find_game(code)->full_row_fields, 122u * (code == "kl8"));
  std::string text;
  for (int i = 0; i < count; ++i) {
    // The period rises by one per line: with count 2 and the default start the lines begin 2024001
    // and 2024002.
    text +=
        fmt::format("{}\n", fmt::join(make_line(std::to_string(first_period + i), number_count_of(code), fields), " "));
  }
  return text;
}

// The draw-result server: every file it is given, 404 for the rest.
struct DrawServer {
  http::LoopbackServer loopback;
  std::map<std::string, std::string> files;  // file name to body
  // Sent with every file; FetchResultLines changes it to test charset handling.
  std::string content_type = "text/plain";
  // The handler runs on the server's worker thread, so this guards both the recorded headers and
  // the lookup into files.
  std::mutex mutex;
  // One entry per request in arrival order, 404s included; the tests read it only after the run
  // has ended.
  std::vector<httplib::Headers> requests;

  // Every game's file holds `lines` full lines.
  explicit DrawServer(int lines = 2) {
    // Keyed by each source's file name, which is exactly the path the handler captures.
    for (const LotterySource& source : LOTTERY_SOURCES)
      files[std::string(source.file_name)] = game_file(source.code, lines);
  }
  void start() {
    // One worker: the server library is not built for ThreadSanitizer, and
    // what its workers pass between them is hidden from it, which surfaced
    // as races inside the library once two runs overlapped.
    loopback.server.new_task_queue = [] { return new httplib::ThreadPool(1); };
    // The capture takes everything after the leading slash, so a request for "/ssq_asc.txt" looks
    // up "ssq_asc.txt".
    loopback.server.Get(R"(/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      requests.push_back(request.headers);
      auto file = files.find(request.matches[1]);
      if (file == files.end()) {
        response.status = 404;
        return;
      }
      response.set_content(file->second, content_type.c_str());
    });
    // Tests fill files and content_type before calling this; the handler reads them while serving.
    loopback.start();
  }
};

// Settings aimed at one server, with a 1 ms pause so the seven-game run stays fast while still
// taking the pause path.
struct SyncRecorder {
  std::vector<std::string> log;
  detail::SyncSettings settings;

  explicit SyncRecorder(std::string base_url) {
    settings.base_url = std::move(base_url);
    settings.pause = 1ms;
    // Only ends a hang: a slow machine must not fail a game that would arrive.
    settings.request_timeout = 60s;
    // The callback captures this, so the recorder must stay where it was built for as long as the
    // settings are used.
    settings.log = [this](const std::string& line) { log.push_back(line); };
  }
  // The run as the page's start-up check answers it.
  app::Reply sync() { return run_to_end(detail::check_data_update(settings)); }
  // Substring match over the whole log, used to count failures, waits and totals.
  std::vector<std::string> lines_with(std::string_view part) const {
    std::vector<std::string> found;
    for (const std::string& line : log) {
      if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
  }
};

// Binds port 0 so the system picks a free port, then reads it back. The acceptor closes on return,
// so nothing listens there afterwards and every connection attempt fails.
std::string closed_port_url() {
  asio::io_context io;
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  return "http://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port());
}

// The log of one game that stored `count` records, as the run writes it.
std::vector<std::string> game_log(const LotterySource& source, const std::string& base_url, size_t fetched,
                                  std::uint64_t count) {
  // Three lines for every game, whether or not it fetched anything.
  std::vector<std::string> lines = {
      fmt::format("[DataUpdate] Syncing {} data...", source.name),
      fmt::format("[DataUpdate] Fetching {} data from: {}/{}", source.code, base_url, source.file_name),
      fmt::format("[DataUpdate] Fetched {} records for {}", fetched, source.code),
  };
  // A game that fetched no lines writes no "Synced" line, even though it still ends normally.
  if (fetched > 0) lines.push_back(fmt::format("[DataUpdate] {}: Synced {} records", source.name, count));
  // kl8 is the last game in the run, so it is followed by no pause line.
  if (source.code != "kl8") lines.push_back("[DataUpdate] Waiting 5 seconds before next request...");
  return lines;
}

// `text` with "{url}" replaced by the server's address.
std::string with_url(std::string text, const std::string& url) {
  // Only the first "{url}" is replaced; 5 is its length. Every case below holds at most one.
  if (size_t at = text.find("{url}"); at != std::string::npos) text.replace(at, 5, url);
  return text;
}

// The settings as the program builds them; the other tests override the pause and time-out.
TEST(SyncRun, ProgramSettings) {
  detail::SyncSettings settings;
  EXPECT_EQ(settings.base_url, DRAW_RESULT_BASE_URL);
  EXPECT_TRUE(settings.base_url.starts_with("http://")) << settings.base_url;
  EXPECT_FALSE(settings.base_url.ends_with("/"));
  EXPECT_EQ(settings.pause, 5s);
  EXPECT_EQ(settings.request_timeout, 30s);
}

TEST(SyncRun, StoresEveryGameAndRecordsIt) {
  ScratchDirectory scratch;
  Connection db = create_database("data.db");
  DrawServer server;
  server.start();
  SyncRecorder sync(server.loopback.url());
  ASSERT_EQ(sync.sync(), app::Reply("true"));

  // The opening line ends in "/..." after the base URL.
  std::vector<std::string> expected = {"[DataUpdate] Starting data update from " + server.loopback.url() + "/..."};
  for (const LotterySource& source : LOTTERY_SOURCES) {
    auto game = game_log(source, server.loopback.url(), 2, 2);
    expected.insert(expected.end(), game.begin(), game.end());
  }
  // 14 is 7 games with 2 records each.
  expected.push_back("[DataUpdate] Data update completed. Total records updated: 14");
  // The extra last line is the per-game results map, checked separately because its key order is
  // not pinned.
  ASSERT_EQ(sync.log.size(), expected.size() + 1);
  EXPECT_EQ(std::vector(sync.log.begin(), sync.log.end() - 1), expected);
  const std::string& results = sync.log.back();
  EXPECT_TRUE(results.starts_with("[DataUpdate] Results: {")) << results;
  for (const LotterySource& source : LOTTERY_SOURCES) {
    EXPECT_NE(results.find(fmt::format("\"{}\": 2", source.code)), std::string::npos) << results;
  }
  // Seven entries in the map give six commas.
  EXPECT_EQ(std::count(results.begin(), results.end(), ','), 6);

  // Every game gets a completed status row with its count and a sync time.
  EXPECT_EQ(rows(db.get(),
                 "SELECT lottery_type, records_count, status, last_sync IS NOT NULL FROM sync_status "
                 "ORDER BY lottery_type"),
            (std::vector<std::vector<std::string>>{{"dlt", "2", "completed", "1"},
                                                   {"fc3d", "2", "completed", "1"},
                                                   {"kl8", "2", "completed", "1"},
                                                   {"p3", "2", "completed", "1"},
                                                   {"p5", "2", "completed", "1"},
                                                   {"qxc", "2", "completed", "1"},
                                                   {"ssq", "2", "completed", "1"}}));
  EXPECT_EQ(single(db.get(), "SELECT select_1_1_amount FROM kl8 WHERE period = '2024002'"), "f121");

  // Every request carries the four headers and asks for no encoding.
  ASSERT_EQ(server.requests.size(), 7u);
  for (const httplib::Headers& headers : server.requests) {
    EXPECT_EQ(headers.find("User-Agent")->second, "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");
    EXPECT_EQ(headers.find("Accept")->second, "text/plain,text/html,*/*");
    EXPECT_EQ(headers.find("Accept-Language")->second, "zh-CN,zh;q=0.9");
    EXPECT_EQ(headers.find("Connection")->second, "keep-alive");
    EXPECT_EQ(headers.count("Accept-Encoding"), 0u);
  }
}

TEST(SyncRun, UnreachableServerFailsEveryGameWithoutPause) {
  ScratchDirectory scratch;
  Connection db = create_database("data.db");
  std::string url = closed_port_url();
  // Both entry points share the same run, so both must fail the same way.
  for (auto command : {detail::check_data_update, detail::force_data_update}) {
    SyncRecorder sync(url);
    app::Reply answer = run_to_end(command(sync.settings));
    ASSERT_FALSE(answer.has_value()) << *answer;
    // The rejection is the first game's failure, with the same prefix the log uses.
    EXPECT_TRUE(answer.error().starts_with("Failed to sync 双色球: Failed to fetch data: ")) << answer.error();
    auto failures = sync.lines_with("Failed to sync");
    ASSERT_EQ(failures.size(), 7u);
    for (size_t i = 0; i < failures.size(); ++i) {
      EXPECT_TRUE(failures[i].starts_with(
          fmt::format("[DataUpdate] Failed to sync {}: Failed to fetch data: ", LOTTERY_SOURCES[i].name)))
          << failures[i];
    }
    // A failed game is followed by no pause, so a run where every game fails never waits.
    EXPECT_TRUE(sync.lines_with("Waiting").empty());
    EXPECT_EQ(sync.lines_with("Total records updated: 0").size(), 1u);
    for (const LotterySource& source : LOTTERY_SOURCES) {
      EXPECT_NE(sync.log.back().find(fmt::format("\"{}\": 0", source.code)), std::string::npos);
    }
  }
  // No game got past its fetch, so no status row was written by either run.
  EXPECT_EQ(single(db.get(), "SELECT count(*) FROM sync_status"), "0");
}

TEST(SyncRun, ForceLineComesFirst) {
  ScratchDirectory scratch;
  // A closed port is enough here because only the opening lines of the log are checked.
  SyncRecorder check(closed_port_url());
  run_to_end(detail::check_data_update(check.settings));
  EXPECT_TRUE(check.log.front().starts_with("[DataUpdate] Starting data update from "));
  SyncRecorder force(closed_port_url());
  run_to_end(detail::force_data_update(force.settings));
  ASSERT_GE(force.log.size(), 2u);
  EXPECT_EQ(force.log[0], "[DataUpdate] Force data update requested");
  EXPECT_TRUE(force.log[1].starts_with("[DataUpdate] Starting data update from "));
}

// Each case replaces some server files and states every game's expected outcome; games left out of
// outcomes default to storing the two lines the server holds. The cases pin the answer: "true"
// once any game stores records, even beside failures; with nothing stored, the first failure's
// text if any game failed, otherwise "false".
TEST(SyncRun, GameOutcomesAndTheAnswer) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> files;  // replaced bodies; "<missing>" removes the file
    bool create_db = true;
    // "true", "false", or the rejection's text.
    app::Reply answer = "true";
    // For each game: "records:N", "empty" (no lines), or the error text after "Failed to sync <name>: ".
    std::map<std::string, std::string> outcomes;
  };
  // Every line here has fewer than three fields, so the fetch drops them all and the game counts
  // as fetched 0.
  const std::string short_lines = "\n \r\n\t\n2024001 20240105\n\xE3\x80\x80\n";
  // Both lines have at least three fields, so two lines are fetched, but the store keeps neither
  // and the game records 0.
  const std::string unstorable = "1 2 3\n2024001 20240105 x 1 2\n";
  // MAX - 5 blanks plus the 6 bytes of "1 2 3\n" make MAX + 1 bytes, one past the bound, which the
  // expected text gives as 33554433 against 33554432.
  const std::string past_the_bound = std::string(RESULT_FILE_MAX_BYTES - 5, ' ') + "1 2 3\n";
  const Case cases[] = {
      {"a file past the bound",
       {{"pl3_asc.txt", past_the_bound}},
       true,
       "true",
       {{"p3",
         "Failed to read response: the declared body of 33554433 bytes is longer than the limit of 33554432 "
         "bytes"}}},
      {"one file missing",
       {{"dlt_asc.txt", "<missing>"}},
       true,
       "true",
       {{"dlt", "HTTP 404 Not Found for {url}/dlt_asc.txt"}}},
      {"empty and short lines",
       {{"ssq_asc.txt", short_lines}, {"kl82_asc.txt", ""}},
       true,
       "true",
       {{"ssq", "empty"}, {"kl8", "empty"}}},
      {"lines the store skips", {{"pl3_asc.txt", unstorable}}, true, "true", {{"p3", "records:0"}}},
      {"everything counts 0",
       {{"ssq_asc.txt", unstorable},
        {"dlt_asc.txt", unstorable},
        {"3d_asc.txt", unstorable},
        {"pl3_asc.txt", unstorable},
        {"pl5_asc.txt", unstorable},
        {"7xc_asc.txt", unstorable},
        {"kl82_asc.txt", short_lines}},
       true,
       "false",
       {{"ssq", "records:0"},
        {"dlt", "records:0"},
        {"fc3d", "records:0"},
        {"p3", "records:0"},
        {"p5", "records:0"},
        {"qxc", "records:0"},
        {"kl8", "empty"}}},
      {"every file empty",
       {{"ssq_asc.txt", ""},
        {"dlt_asc.txt", ""},
        {"3d_asc.txt", ""},
        {"pl3_asc.txt", ""},
        {"pl5_asc.txt", ""},
        {"7xc_asc.txt", ""},
        {"kl82_asc.txt", short_lines}},
       true,
       "false",
       {{"ssq", "empty"},
        {"dlt", "empty"},
        {"fc3d", "empty"},
        {"p3", "empty"},
        {"p5", "empty"},
        {"qxc", "empty"},
        {"kl8", "empty"}}},
      {"every file missing",
       {{"ssq_asc.txt", "<missing>"},
        {"dlt_asc.txt", "<missing>"},
        {"3d_asc.txt", "<missing>"},
        {"pl3_asc.txt", "<missing>"},
        {"pl5_asc.txt", "<missing>"},
        {"7xc_asc.txt", "<missing>"},
        {"kl82_asc.txt", "<missing>"}},
       true,
       std::unexpected("Failed to sync 双色球: HTTP 404 Not Found for {url}/ssq_asc.txt"),
       {{"ssq", "HTTP 404 Not Found for {url}/ssq_asc.txt"},
        {"dlt", "HTTP 404 Not Found for {url}/dlt_asc.txt"},
        {"fc3d", "HTTP 404 Not Found for {url}/3d_asc.txt"},
        {"p3", "HTTP 404 Not Found for {url}/pl3_asc.txt"},
        {"p5", "HTTP 404 Not Found for {url}/pl5_asc.txt"},
        {"qxc", "HTTP 404 Not Found for {url}/7xc_asc.txt"},
        {"kl8", "HTTP 404 Not Found for {url}/kl82_asc.txt"}}},
      {"some fail, the others store nothing",
       {{"ssq_asc.txt", unstorable},
        {"dlt_asc.txt", ""},
        {"3d_asc.txt", "<missing>"},
        {"pl3_asc.txt", unstorable},
        {"pl5_asc.txt", "<missing>"},
        {"7xc_asc.txt", ""},
        {"kl82_asc.txt", short_lines}},
       true,
       std::unexpected("Failed to sync 福彩3D: HTTP 404 Not Found for {url}/3d_asc.txt"),
       {{"ssq", "records:0"},
        {"dlt", "empty"},
        {"fc3d", "HTTP 404 Not Found for {url}/3d_asc.txt"},
        {"p3", "records:0"},
        {"p5", "HTTP 404 Not Found for {url}/pl5_asc.txt"},
        {"qxc", "empty"},
        {"kl8", "empty"}}},
      {"no data.db anywhere",
       {{"pl5_asc.txt", short_lines}},
       false,
       std::unexpected("Failed to sync 双色球: Could not find data.db"),
       {{"ssq", "Could not find data.db"},
        {"dlt", "Could not find data.db"},
        {"fc3d", "Could not find data.db"},
        {"p3", "Could not find data.db"},
        {"p5", "empty"},
        {"qxc", "Could not find data.db"},
        {"kl8", "Could not find data.db"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    std::optional<Connection> db;
    // Without data.db every game that fetched lines fails on the lookup; a game with no lines ends
    // as empty first, as p5 does in the last case.
    if (c.create_db) db = create_database("data.db");
    DrawServer server;
    for (const auto& [file, body] : c.files) {
      // "<missing>" erases the file so the server answers 404 for it.
      if (body == "<missing>") {
        server.files.erase(file);
      } else {
        server.files[file] = body;
      }
    }
    server.start();
    std::string url = server.loopback.url();
    SyncRecorder sync(url);
    app::Reply answer = c.answer;
    // Only a rejection carries the server URL, so only that form needs the substitution.
    if (!answer) answer = std::unexpected(with_url(answer.error(), url));
    EXPECT_EQ(sync.sync(), answer);

    std::vector<std::string> expected = {"[DataUpdate] Starting data update from " + url + "/..."};
    std::uint64_t total = 0;
    for (const LotterySource& source : LOTTERY_SOURCES) {
      // Two lines per game is what DrawServer serves by default.
      auto outcome = c.outcomes.contains(std::string(source.code)) ? c.outcomes.at(std::string(source.code))
                                                                   : std::string("records:2");
      if (outcome.starts_with("records:")) {
        // The 8 skips "records:".
        std::uint64_t count = std::stoull(outcome.substr(8));
        auto game = game_log(source, url, 2, count);
        expected.insert(expected.end(), game.begin(), game.end());
        total += count;
      } else if (outcome == "empty") {
        auto game = game_log(source, url, 0, 0);
        expected.insert(expected.end(), game.begin(), game.end());
      } else {
        auto game = game_log(source, url, 2, 0);
        // HTTP and read failures happen before the "Fetched" line, so only the first two lines
        // appear; any other failure comes after the fetch, so three lines appear. In both cases
        // there is neither a "Synced" line nor a pause.
        if (outcome.starts_with("HTTP") || outcome.starts_with("Failed to read response")) {
          game.resize(2);
          outcome = with_url(outcome, url);
        } else {
          game.resize(3);
        }
        expected.insert(expected.end(), game.begin(), game.end());
        expected.push_back(fmt::format("[DataUpdate] Failed to sync {}: {}", source.name, outcome));
      }
    }
    expected.push_back(fmt::format("[DataUpdate] Data update completed. Total records updated: {}", total));
    // One more line for the results map, as in StoresEveryGameAndRecordsIt.
    ASSERT_EQ(sync.log.size(), expected.size() + 1);
    EXPECT_EQ(std::vector(sync.log.begin(), sync.log.end() - 1), expected);

    // With no data.db there is nothing to read back.
    if (db) {
      // A sync_status row exactly for the games that stored their lines.
      for (const LotterySource& source : LOTTERY_SOURCES) {
        auto outcome = c.outcomes.contains(std::string(source.code)) ? c.outcomes.at(std::string(source.code))
                                                                     : std::string("records:2");
        std::string recorded = single(
            db->get(), fmt::format("SELECT records_count FROM sync_status WHERE lottery_type = '{}'", source.code));
        // A records:0 game still has a status row holding 0; empty and failed games must leave no
        // row at all.
        EXPECT_EQ(recorded, outcome.starts_with("records:") ? outcome.substr(8) : "<no row>") << source.code;
      }
    }
  }
}

TEST(SyncRun, FailingSyncStatusKeepsTheRows) {
  ScratchDirectory scratch;
  Connection db = create_database("data.db");
  // Without the table, every game's status update fails after its records are stored.
  ASSERT_EQ(sqlite3_exec(db.get(), "DROP TABLE sync_status", nullptr, nullptr, nullptr), SQLITE_OK);
  DrawServer server;
  server.start();
  SyncRecorder sync(server.loopback.url());
  EXPECT_EQ(
      sync.sync(),
      app::Reply(std::unexpected("Failed to sync 双色球: Failed to update sync status: no such table: sync_status")));
  EXPECT_EQ(sync.lines_with("Failed to sync 双色球: Failed to update sync status: no such table: sync_status").size(),
            1u);
  // The failure is reported for all seven games, and none of them pauses afterwards.
  EXPECT_EQ(sync.lines_with("Failed to update sync status").size(), 7u);
  EXPECT_TRUE(sync.lines_with("Waiting").empty());
  // The ssq rows stay even though its status update failed.
  EXPECT_EQ(single(db.get(), "SELECT count(*) FROM ssq"), "2");
}

// The run stores into the data.db that the page's queries read, also when
// that file sits beside the executable.
TEST(SyncRun, WritesTheDataDbThePageReads) {
  const struct {
    std::string name;
    std::vector<std::string> files;  // data.db files below the root
    std::string written;
  } cases[] = {
      {"only beside the executable", {"bin/data.db"}, "bin/data.db"},
      {"beside the executable and in its _up_", {"bin/data.db", "bin/_up_/data.db"}, "bin/data.db"},
  };
  // One server serves both cases; each case has its own scratch root.
  DrawServer server;
  server.start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    // The working directory is <root>/one/two, the executable <root>/bin/kestrune.
    const std::filesystem::path root = scratch.path();
    // The working directory has no data.db in it or above it, so only the executable's side can be
    // found.
    std::filesystem::create_directories(root / "one/two");
    std::filesystem::create_directories(root / "bin/_up_");
    // Each database is created directly under the root at the path the case lists.
    for (const std::string& file : c.files) create_database(root / file);
    std::filesystem::current_path(root / "one/two");
    // Stands in for the executable lookup so the search starts from root/bin.
    const database::ExecutableLookup executable = [&] { return std::optional(root / "bin/kestrune"); };

    SyncRecorder sync(server.loopback.url());
    // The run must search from the same executable as the check below.
    sync.settings.executable = executable;
    EXPECT_EQ(sync.sync(), app::Reply("true"));
    // The search the page uses must pick the file the case expects, so the run and the page agree
    // on one file.
    EXPECT_EQ(std::filesystem::canonical(database::find_database_path(executable).value()),
              std::filesystem::canonical(root / c.written));
    for (const std::string& file : c.files) {
      auto db = database::open_connection((root / file).string());
      ASSERT_TRUE(db.has_value());
      // Only the chosen file receives the 2 ssq rows and 7 status rows; any other copy stays
      // empty.
      bool written = file == c.written;
      EXPECT_EQ(single(db->get(), "SELECT count(*) FROM ssq"), written ? "2" : "0") << file;
      EXPECT_EQ(single(db->get(), "SELECT count(*) FROM sync_status"), written ? "7" : "0") << file;
    }
  }
}

TEST(FetchResultLines, SplitsLinesAndFields) {
  struct Case {
    std::string name;
    std::string body;
    std::string content_type;
    std::vector<ResultLine> lines;
  };
  // The fields after splitting, as the fetch returns them for one line.
  const ResultLine abc = {"2024001", "2024-01-05", "3"};
  // A bare CR is not a line break, so its line keeps all six fields. The UTF-16 body is given its
  // explicit length of 14 bytes because it contains NULs. Named charsets and malformed bytes both
  // come back as UTF-8, with an invalid byte becoming the replacement character.
  const Case cases[] = {
      {"LF", "2024001 2024-01-05 3\n", "text/plain", {abc}},
      {"CR LF", "2024001 2024-01-05 3\r\n", "text/plain", {abc}},
      {"last line without a line feed", "x y z\n2024001 2024-01-05 3", "text/plain", {{"x", "y", "z"}, abc}},
      {"bare CR joins lines",
       "2024001 2024-01-05 3\r2024002 d 4\r",
       "text/plain",
       {{"2024001", "2024-01-05", "3", "2024002", "d", "4"}}},
      {"tabs, runs of blanks, U+3000",
       "\t2024001\t\t2024-01-05\xE3\x80\x80"
       "3  \n",
       "text/plain",
       {abc}},
      {"UTF-8 byte-order mark",
       "\xEF\xBB\xBF"
       "2024001 2024-01-05 3\n",
       "text/plain",
       {abc}},
      {"UTF-16 body",
       std::string("\xFF\xFE"
                   "1\0 \0"
                   "2\0 \0"
                   "3\0\n\0",
                   14),
       "text/plain",
       {{"1", "2", "3"}}},
      {"charset named", "\xCB\xAB a b\n", "text/plain; charset=GBK", {{"\xE5\x8F\x8C", "a", "b"}}},
      {"short lines dropped", "a b\n\n   \nc\n", "text/plain", {}},
      {"malformed bytes", "\xFF a b\n", "text/plain", {{"\xEF\xBF\xBD", "a", "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawServer server;
    // Replaces the seven game files with a single file.
    server.files = {{"f.txt", c.body}};
    // Set before start, as the handler reads it on every request.
    server.content_type = c.content_type;
    server.start();
    SyncRecorder sync(server.loopback.url());
    auto lines = run_to_end(detail::fetch_result_lines("p3", "f.txt", sync.settings));
    ASSERT_TRUE(lines.has_value()) << lines.error();
    EXPECT_EQ(*lines, c.lines);
    // The count in the log equals the number of lines kept after short lines are dropped.
    EXPECT_EQ(sync.log.back(), fmt::format("[DataUpdate] Fetched {} records for p3", c.lines.size()));
  }
}

TEST(FetchResultLines, ReadsFilesUpToTheBoundWhole) {
  // Lines of 1 KiB: the bound holds a whole number of them.
  std::string line = "2024001 20240105 " + std::string(1024 - 18, 'x') + "\n";
  std::string at_the_bound;
  // The one extra byte leaves room for past_the_bound's added line feed.
  at_the_bound.reserve(RESULT_FILE_MAX_BYTES + 1);
  while (at_the_bound.size() < RESULT_FILE_MAX_BYTES) at_the_bound += line;
  ASSERT_EQ(at_the_bound.size(), RESULT_FILE_MAX_BYTES);
  // One byte past the bound.
  const std::string past_the_bound = at_the_bound + "\n";

  http::LoopbackServer server;
  // "/declared/<which>" with Content-Length, "/streamed/<which>" in chunks without it.
  server.server.Get(
      R"(/(declared|streamed)/(at|past))", [&](const httplib::Request& request, httplib::Response& response) {
        // The second capture picks the body and the first picks how it is sent.
        const std::string& body = request.matches[2] == "at" ? at_the_bound : past_the_bound;
        if (request.matches[1] == "declared") {
          response.set_content(body, "text/plain");
          return;
        }
        // Without Content-Length the bound can be caught only while reading, which gives a
        // different message from the declared case.
        response.set_chunked_content_provider("text/plain", [&body](size_t offset, httplib::DataSink& sink) {
          // Pieces of up to 64 KiB, with the last piece shorter.
          size_t piece = std::min<size_t>(64 * 1024, body.size() - offset);
          sink.write(body.data() + offset, piece);
          // Ends the body after the final piece; otherwise the client would keep waiting.
          if (offset + piece == body.size()) sink.done();
          return true;
        });
      });
  server.start();

  struct Case {
    std::string file;
    std::string error;  // empty: every line arrives
  };
  // An empty error means the whole file must arrive.
  const Case cases[] = {
      {"declared/at", ""},
      {"streamed/at", ""},
      {"declared/past",
       "Failed to read response: the declared body of 33554433 bytes is longer than the limit of 33554432 bytes"},
      {"streamed/past", "Failed to read response: the body is longer than the limit of 33554432 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SyncRecorder sync(server.url());
    sync.settings.request_timeout = 60s;
    auto lines = run_to_end(detail::fetch_result_lines("p3", c.file, sync.settings));
    if (!c.error.empty()) {
      ASSERT_FALSE(lines.has_value());
      EXPECT_EQ(lines.error(), c.error);
      // A rejected body never reaches the "Fetched" line.
      EXPECT_TRUE(sync.lines_with("Fetched").empty());
      continue;
    }
    ASSERT_TRUE(lines.has_value()) << lines.error();
    // One line per KiB: with a bound of 33554432 bytes that is 32768 lines.
    ASSERT_EQ(lines->size(), RESULT_FILE_MAX_BYTES / 1024);
    // The last line keeps its 1006-character third field whole.
    EXPECT_EQ(lines->back(), (ResultLine{"2024001", "20240105", std::string(1024 - 18, 'x')}));
  }
}

TEST(FetchResultLines, HeldBackAnswersTimeOut) {
  // Held until the cases are done, far past the time-out, so that however
  // late the client's timer fires the answer is still held back.
  std::atomic<bool> release = false;
  // Polls every 10 ms and gives up after 120 s at most, so a server thread cannot hang forever.
  auto hold = [&] {
    auto end = std::chrono::steady_clock::now() + 120s;
    while (!release && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(10ms);
  };
  http::LoopbackServer server;
  // Holds before any response, so the client times out while waiting for the headers.
  server.server.Get("/head.txt", [&](const httplib::Request&, httplib::Response& response) {
    hold();
    response.set_content("1 2 3\n", "text/plain");
  });
  // Sends the first three bytes and then holds, so the time-out falls inside the body.
  server.server.Get("/body.txt", [&](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
      if (offset == 0) {
        sink.write("1 2", 3);
      } else {
        hold();
        sink.done();
      }
      return true;
    });
  });
  server.start();
  // Each case gives the prefix of the expected error; the text after it is not pinned.
  const std::pair<std::string, std::string> cases[] = {
      {"head.txt", "Failed to fetch data: "},
      {"body.txt", "Failed to read response: "},
  };
  for (const auto& [file, message] : cases) {
    SyncRecorder sync(server.url());
    // Far below the 120 s hold, so only the client's time-out can end the request.
    sync.settings.request_timeout = 300ms;
    auto lines = run_to_end(detail::fetch_result_lines("p3", file, sync.settings));
    ASSERT_FALSE(lines.has_value());
    EXPECT_TRUE(lines.error().starts_with(message)) << lines.error();
    // The error must carry some cause after its prefix.
    EXPECT_GT(lines.error().size(), message.size());
  }
  // Lets the held server threads finish so the server can stop.
  release = true;
}

TEST(SyncRun, PausesWithoutHoldingTheThread) {
  ScratchDirectory scratch;
  Connection db = create_database("data.db");
  DrawServer server;
  // With fc3d failing, 7 games minus fc3d minus the last game, kl8, leave 5 pauses.
  server.files.erase("3d_asc.txt");  // no pause after a failed game
  server.start();
  SyncRecorder sync(server.loopback.url());
  // Ten 10 ms ticks fit in each pause.
  sync.settings.pause = 100ms;

  // One thread for both: ticks land inside the pauses only if the pause is a
  // timer and not a sleep.
  asio::io_context io;
  bool finished = false;
  // Runs on io beside the ticker; a blocking sleep in the run would stop all ticks until it
  // returned.
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        co_await detail::sync_all_lottery_data(sync.settings);
        finished = true;
      },
      asio::detached);
  // Stops ticking once the run has ended, so io.run() returns.
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        while (!finished) {
          asio::steady_timer timer(io, 10ms);
          co_await timer.async_wait(asio::use_awaitable);
          sync.log.push_back("tick");
        }
      },
      asio::detached);
  io.run();

  // Runs of ticks are collapsed so that a pause shows as a single "tick" after its "Waiting" line.
  std::vector<std::string> compact;  // the log with each run of ticks as one
  for (const std::string& line : sync.log) {
    if (line != "tick" || compact.empty() || compact.back() != "tick") compact.push_back(line);
  }
  size_t waits = 0;
  for (size_t i = 0; i < compact.size(); ++i) {
    if (compact[i].find("Waiting 5 seconds") == std::string::npos) continue;
    ++waits;
    // There must be a log line after the tick, so the pause is not the last thing logged.
    ASSERT_LT(i + 2, compact.size());
    EXPECT_EQ(compact[i + 1], "tick");
  }
  EXPECT_EQ(waits, 5u);
  EXPECT_EQ(sync.lines_with("Failed to sync 福彩3D: HTTP 404 Not Found").size(), 1u);
}

TEST(SyncRun, RunsBesideConcurrentQueries) {
  ScratchDirectory scratch;
  Connection db = create_database("data.db");
  // 1500 lines per game make the writes long enough for readers to overlap them.
  DrawServer server(1500);
  server.start();
  SyncRecorder sync(server.loopback.url());
  // With no pause the games follow each other closely, so the writes stay back to back.
  sync.settings.pause = 0ms;

  std::atomic<bool> done = false;
  std::atomic<int> queries = 0;
  std::mutex failures_mutex;
  std::vector<std::string> failures;
  std::vector<std::thread> readers;
  // Eight readers, each on game r % 7, so every game table is read.
  for (int r = 0; r < 8; ++r) {
    readers.emplace_back([&, r] {
      while (!done) {
        // Each pass opens a fresh connection, as the page's queries do; a failed open is just
        // retried.
        auto connection = database::open_connection("data.db");
        if (!connection) continue;
        const LotterySource& source = LOTTERY_SOURCES[r % LOTTERY_SOURCES.size()];
        for (std::string sql : {fmt::format("SELECT count(*) FROM {}", source.code),
                                fmt::format("SELECT * FROM {} ORDER BY period DESC LIMIT 20 OFFSET 10", source.code),
                                std::string("SELECT name FROM sqlite_master")}) {
          sqlite3_stmt* statement = nullptr;
          int code = sqlite3_prepare_v2(connection->get(), sql.c_str(), -1, &statement, nullptr);
          if (code == SQLITE_OK) {
            while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            }
          }
          // Masking with 0xff reduces extended result codes to their primary code, so every busy
          // variant is tolerated; any other error is a failure.
          if (code != SQLITE_DONE && code != SQLITE_OK && (code & 0xff) != SQLITE_BUSY) {
            std::lock_guard lock(failures_mutex);
            failures.push_back(sqlite3_errmsg(connection->get()));
          }
          // Also runs when prepare failed and the statement is null.
          sqlite3_finalize(statement);
          ++queries;
        }
      }
    });
  }
  app::Reply answer = sync.sync();
  // Readers stop only after the run has ended, so they overlap every game.
  done = true;
  for (std::thread& reader : readers) reader.join();

  EXPECT_EQ(answer, app::Reply("true"));
  EXPECT_EQ(sync.lines_with("Failed"), std::vector<std::string>{});
  EXPECT_GT(queries.load(), 0);
  EXPECT_EQ(failures, std::vector<std::string>{});
  // Integrity check runs after all readers have joined.
  EXPECT_EQ(single(db.get(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(single(db.get(), "SELECT count(*) FROM kl8"), "1500");
}

// Nothing keeps two runs apart but data.db's own locking: both must finish
// with every game stored, and the file must stay sound.
TEST(SyncRun, OverlappingRunsBothStoreEveryGame) {
  ScratchDirectory scratch;
  Connection db = create_database("data.db");
  // 300 lines per game keep the runs long enough to overlap.
  DrawServer server(300);
  server.start();
  SyncRecorder first(server.loopback.url());
  SyncRecorder second(server.loopback.url());
  app::Reply first_answer;
  app::Reply second_answer;
  // Both runs share data.db and the server; only SQLite's locking separates their writes.
  std::thread other([&] { second_answer = second.sync(); });
  first_answer = first.sync();
  other.join();

  EXPECT_EQ(first_answer, app::Reply("true"));
  EXPECT_EQ(second_answer, app::Reply("true"));
  EXPECT_EQ(first.lines_with("Failed"), std::vector<std::string>{});
  EXPECT_EQ(second.lines_with("Failed"), std::vector<std::string>{});
  // The file must remain sound after the interleaved writes.
  EXPECT_EQ(single(db.get(), "PRAGMA integrity_check"), "ok");
  for (const LotterySource& source : LOTTERY_SOURCES) {
    // Both runs stored the same 300 periods, and the count stays 300 rather than 600, so storing a
    // period that is already present adds no row.
    EXPECT_EQ(single(db.get(), fmt::format("SELECT count(*) FROM {}", source.code)), "300") << source.code;
    EXPECT_EQ(
        single(db.get(), fmt::format("SELECT records_count FROM sync_status WHERE lottery_type = '{}'", source.code)),
        "300")
        << source.code;
  }
}

}  // namespace
}  // namespace tallyvane::data_update
