// A page of 1,000 kl8 draws (83 columns each, all filled) read into records
// and written as JSON, against stepping the same SELECT with the raw SQLite
// API and taking every column's text (copied into one reused buffer, so the
// bytes are really read but nothing is built).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "draw_file.h"
#include "ratio.h"
#include "state/database/games.h"
#include "state/database/queries.h"
#include "state/database/records.h"

namespace tallyvane::bench {
namespace {

namespace db = tallyvane::database;

constexpr int kDraws = 2000;
constexpr std::uint64_t kPageSize = 1000;

const DrawFile& kl8_file() {
  static const DrawFile file({{"kl8", kDraws}});
  return file;
}

void BM_Kl8PageRecordsAndJson(benchmark::State& state) {
  const auto& path = kl8_file().path();
  for (auto _ : state) {
    auto page = db::query_lottery_records(path, db::known_game("kl8"), 2, kPageSize, true);
    if (!page || page->data.size() != kPageSize) {
      state.SkipWithError("the page query failed");
      break;
    }
    std::string json = db::serialize_paginated_result(std::move(*page));
    benchmark::DoNotOptimize(json.data());
  }
}
BENCHMARK(BM_Kl8PageRecordsAndJson)->Unit(benchmark::kMillisecond);

void BM_Kl8PageRawSteps(benchmark::State& state) {
  const auto& path = kl8_file().path();
  const std::string sql = db::page_select(*db::find_game("kl8"), db::SortOrder::Descending);
  std::string scratch;  // each value's bytes are taken, as any reader must
  for (auto _ : state) {
    sqlite3* handle = open_raw(path);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr);
    sqlite3_bind_int64(statement, 1, kPageSize);
    sqlite3_bind_int64(statement, 2, kPageSize);
    std::size_t rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const int columns = sqlite3_column_count(statement);
      for (int i = 0; i < columns; ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        scratch.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i)));
        benchmark::DoNotOptimize(scratch.data());
      }
      ++rows;
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(handle);
    if (rows != kPageSize) state.SkipWithError("the raw page read failed");
  }
}
BENCHMARK(BM_Kl8PageRawSteps)->Unit(benchmark::kMillisecond);

const Ratio kPageGoal("BM_Kl8PageRecordsAndJson", "BM_Kl8PageRawSteps", 1.3);

}  // namespace
}  // namespace tallyvane::bench
