// The game list on a full-size data.db (seven games, about 35,000 draws),
// against the same statements stepped with the raw SQLite API.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include "draw_file.h"
#include "ratio.h"
#include "state/database/games.h"
#include "state/database/queries.h"
#include "state/database/records.h"

namespace tallyvane::bench {
namespace {

namespace db = tallyvane::database;

// Roughly the draw counts of each game's history.
const std::initializer_list<std::pair<std::string_view, int>> kDrawCounts = {
    {"ssq", 3300}, {"dlt", 2700}, {"fc3d", 7300}, {"p3", 7300}, {"p5", 7300}, {"qxc", 2700}, {"kl8", 4400}};

// Built on the first call and shared by both benchmarks, so building the seven-game file is never
// counted in a timed iteration; the static object removes the file when the program exits.
const DrawFile& full_file() {
  static const DrawFile file(kDrawCounts);
  return file;
}

// Times the program's path: each iteration queries the game list from the file and serializes it
// to JSON. A missing list, or one without exactly seven games, stops the benchmark with an error
// so a broken result is not timed.
void BM_GameListAndJson(benchmark::State& state) {
  const auto& path = full_file().path();
  for (auto _ : state) {
    auto list = db::query_lottery_types(path);
    if (!list || list->size() != 7) {
      state.SkipWithError("the game list failed");
      break;
    }
    std::string json = db::serialize_lottery_types(*list);
    benchmark::DoNotOptimize(json.data());
  }
}
BENCHMARK(BM_GameListAndJson)->Unit(benchmark::kMicrosecond);

// Each iteration opens and closes its own connection, so both sides include connection cost. It
// lists the games in display order and, for each row, runs COUNT(*) on the table named by that
// row's id.
void BM_GameListRawSteps(benchmark::State& state) {
  const auto& path = full_file().path();
  for (auto _ : state) {
    sqlite3* handle = open_raw(path);
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(handle, "SELECT id, name FROM lottery_types ORDER BY display_order", -1, &list, nullptr);
    std::int64_t total = 0;
    while (sqlite3_step(list) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(list, 1));
      const std::string sql =
          fmt::format("SELECT COUNT(*) FROM {}", reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
      sqlite3_stmt* count = nullptr;
      sqlite3_prepare_v2(handle, sql.c_str(), -1, &count, nullptr);
      if (sqlite3_step(count) == SQLITE_ROW) total += sqlite3_column_int64(count, 0);
      sqlite3_finalize(count);
    }
    sqlite3_finalize(list);
    sqlite3_close_v2(handle);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_GameListRawSteps)->Unit(benchmark::kMicrosecond);

// The goal is met when BM_GameListAndJson's median CPU time is at most 1.3 times
// BM_GameListRawSteps'; the shared main prints the result.
const Ratio kGameListGoal("BM_GameListAndJson", "BM_GameListRawSteps", 1.3);

}  // namespace
}  // namespace tallyvane::bench
