// The command channel under load, without a window: many threads hand the
// dispatcher query calls, bad arguments and unknown names at once while
// synchronisation runs write the same data.db.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "draw_server.h"
#include "fault_fixture.h"
#include "testing/temp_dir.h"

namespace tallyvane::faults {
namespace {

using namespace std::chrono_literals;
using data_update::testing::create_database;
using ScratchDirectory = test_support::CurrentTempDir;
using nlohmann::json;
using tasks::run_to_end;

// Each caller thread takes every kThreads-th call index from its own number, so 10000 calls split
// as 625 per thread: thread 0 posts calls 0, 16, …, 9984.
constexpr int kCalls = 10000;
constexpr int kThreads = 16;

// One kind of call and how its answer is judged: a value it must give, or
// the exact message.
struct CallKind {
  std::string name;
  json args;
  std::function<bool(const json&)> value;  // empty: the call must fail with `message`
  std::string message;
};

// Unsigned, as the page's JSON text reads: a signed zero is what "-0" reads as.
json records_args(std::string_view code, std::uint64_t page, std::uint64_t page_size, bool descending) {
  return {{"lotteryType", code}, {"page", page}, {"pageSize", page_size}, {"sortDesc", descending}};
}

// Expects one entry per game, each counting at least the 3 draws stored before the runs; the runs
// only add rows, so the exact count is not fixed while they write.
bool is_game_list(const json& list) {
  if (!list.is_array() || list.size() != LOTTERY_SOURCES.size()) return false;
  for (const json& entry : list)
    if (!entry["total_count"].is_number_unsigned() || entry["total_count"] < 3) return false;
  return true;
}

// The total changes as runs write, so only the page arithmetic is checked against whatever total
// came back: total 1003 at page size 7 must give (1003 + 6) / 7 = 144 pages.
std::function<bool(const json&)> is_page(std::uint64_t page, std::uint64_t page_size) {
  return [=](const json& result) {
    std::uint64_t total = result["total"];
    return result["page"] == page && result["page_size"] == page_size && total >= 3 &&
           result["total_pages"] == (total + page_size - 1) / page_size && result["data"].size() <= page_size &&
           (result["data"].empty() || result["data"][0].contains("period"));
  };
}

// Nine fixed kinds come first, then two per game; call i uses kind i % size, so every kind recurs
// across all threads and the whole run.
std::vector<CallKind> call_kinds() {
  std::vector<CallKind> kinds = {
      {"get_lottery_types", json::object(), is_game_list, ""},
      {"get_lottery_records", records_args("xyz", 1, 10, true), {}, "Invalid lottery type: xyz"},
      {"get_lottery_records",
       records_args("ssq; DROP TABLE ssq", 1, 10, true),
       {},
       "Lottery type contains invalid characters"},
      {"get_lottery_records", records_args("kl8", 1, 0, true), {}, "Page size cannot be zero"},
      {"get_lottery_records",
       {{"lotteryType", "p3"}, {"page", "1"}, {"pageSize", 10}, {"sortDesc", true}},
       {},
       R"(invalid args `page` for command `get_lottery_records`: invalid type: string "1", expected u64)"},
      {"get_lottery_records",
       {{"page", 1}, {"pageSize", 10}, {"sortDesc", true}},
       {},
       "invalid args `lotteryType` for command `get_lottery_records`: command get_lottery_records missing required "
       "key lotteryType"},
      {"get_lottery_typez", json::object(), {}, "Command get_lottery_typez not found"},
      {"GET_LOTTERY_TYPES", json::object(), {}, "Command GET_LOTTERY_TYPES not found"},
      {"", json::object(), {}, "Command  not found"},
  };
  for (const LotterySource& source : LOTTERY_SOURCES) {
    kinds.push_back({"get_lottery_records", records_args(source.code, 1, 20, true), is_page(1, 20), ""});
    kinds.push_back({"get_lottery_records", records_args(source.code, 3, 7, false), is_page(3, 7), ""});
  }
  return kinds;
}

// Kinds with no predicate must fail with exactly their message. Parsing without exceptions marks
// text that is not JSON as discarded, which counts as a wrong answer rather than throwing.
bool answers_as_expected(const CallKind& kind, const app::Reply& reply) {
  if (!kind.value) return !reply && reply.error() == kind.message;
  if (!reply) return false;
  json value = json::parse(*reply, nullptr, false);
  return !value.is_discarded() && kind.value(value);
}

TEST(CommandChannelUnderLoad, EveryCallIsAnsweredOnceWhileARunWrites) {
  ScratchDirectory scratch;
  {
    // The block closes this connection before the server and the runs start.
    database::Connection db = create_database("data.db");
    store_draws(db, 3, 2023001);
  }
  DrawServer server;
  // Every game serves 1000 draws after the 3 stored ones, so the last check expects 3 + 1000 =
  // 1003 kl8 rows however many runs took place.
  for (const LotterySource& source : LOTTERY_SOURCES)
    server.put_file(std::string(source.file_name), result_file(source.code, 1000, 2024001));

  data_update::detail::SyncSettings settings;
  std::mutex log_mutex;
  std::vector<std::string> sync_failures;
  settings.base_url = server.url();
  settings.pause = 5ms;
  settings.request_timeout = 120s;
  // Called from the syncing thread while the mutex guards the list; only lines naming a failure
  // are kept, and the test expects none.
  settings.log = [&](const std::string& line) {
    std::lock_guard lock(log_mutex);
    if (line.find("Failed") != std::string::npos) sync_failures.push_back(line);
  };

  const std::vector<CallKind> kinds = call_kinds();
  // Counts how often each call's callback fired. Only the first reply is stored, so a stray second
  // answer cannot write replies[i] while it is read.
  std::vector<std::atomic<int>> answers(kCalls);
  std::vector<app::Reply> replies(kCalls);
  std::atomic<int> answered = 0;
  CommandChannel channel;

  ::testing::internal::CaptureStderr();
  std::atomic<bool> calls_done = false;
  std::atomic<int> runs = 0;
  std::atomic<int> runs_true = 0;
  // Runs full synchronisations back to back until the calls are done, so data.db is being written
  // for the whole time the calls are answered.
  std::thread syncing([&] {
    while (!calls_done) {
      ++runs;
      auto answer = run_to_end(data_update::detail::sync_all_lottery_data(settings));
      if (answer && *answer) ++runs_true;
    }
  });
  // Let the first run start writing before the calls come.
  while (server.requests() == 0) std::this_thread::sleep_for(1ms);

  std::vector<std::thread> callers;
  for (int t = 0; t < kThreads; ++t) {
    callers.emplace_back([&, t] {
      for (int i = t; i < kCalls; i += kThreads) {
        const CallKind& kind = kinds[i % kinds.size()];
        // The callback may run on another thread; it takes i by value because the loop moves on.
        channel.post(kind.name, kind.args, [&, i](app::Reply reply) {
          if (answers[i].fetch_add(1) == 0) replies[i] = std::move(reply);
          ++answered;
        });
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  // Only ends a hang: on a slow machine, or under a sanitizer, the calls just
  // take longer.
  auto deadline = std::chrono::steady_clock::now() + 900s;
  while (answered < kCalls && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  // Set only after the wait, so writing goes on until every call is answered; the join waits for
  // the current run to end.
  calls_done = true;
  syncing.join();
  RecordProperty("calls_answered", answered.load());
  RecordProperty("synchronisation_runs", runs.load());
  std::this_thread::sleep_for(50ms);  // room for a stray second answer
  ::testing::internal::GetCapturedStderr();

  // Stops here, since unanswered calls would leave their replies unset for the checks below.
  ASSERT_EQ(answered.load(), kCalls) << "calls left unanswered within the time bound";
  int once = 0;
  std::vector<int> wrong;
  for (int i = 0; i < kCalls; ++i) {
    // The answered total alone would let a doubled answer hide a missing one; counting calls
    // answered exactly once tells them apart.
    if (answers[i] == 1) ++once;
    if (!answers_as_expected(kinds[i % kinds.size()], replies[i])) wrong.push_back(i);
  }
  EXPECT_EQ(once, kCalls);
  EXPECT_EQ(wrong.size(), 0u) << "first: call " << (wrong.empty() ? -1 : wrong[0]) << " "
                              << kinds[wrong.empty() ? 0 : wrong[0] % kinds.size()].name << " "
                              << kinds[wrong.empty() ? 0 : wrong[0] % kinds.size()].args.dump() << " -> "
                              << (wrong.empty() ? "" : replies[wrong[0]].value_or(replies[wrong[0]].error()));
  EXPECT_GE(runs.load(), 1);
  // Every run, not just one, must have reported success while the calls competed for the database.
  EXPECT_EQ(runs_true.load(), runs.load());
  EXPECT_EQ(sync_failures, std::vector<std::string>{});
  auto connection = database::open_connection((scratch.path() / "data.db").string());
  EXPECT_EQ(data_update::testing::single(connection->get(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(data_update::testing::single(connection->get(), "SELECT count(*) FROM kl8"), "1003");
}

}  // namespace
}  // namespace tallyvane::faults
