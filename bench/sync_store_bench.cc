// Storing a full-size draw history into a fresh data.db: the synchronisation's
// store functions against the same rows written with the raw SQLite API in
// one transaction (and, to show what the commit of each game costs, in one
// transaction per game). Prints the ratios.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <variant>

#include "commands/data_update/testing/fixture_schema.h"
#include "commands/data_update/store.h"
#include "state/database/games.h"
#include "state/database/sqlite.h"

namespace {

using namespace tallyvane::data_update;
using tallyvane::database::close_connection;
using tallyvane::database::Column;
using tallyvane::database::ColumnKind;
using tallyvane::database::open_connection;
using tallyvane::database::StatementValue;

// About the size of the real files: 35,000 draws across the seven games.
constexpr std::pair<std::string_view, int> kDraws[] = {
    {"ssq", 3300}, {"dlt", 2700}, {"fc3d", 7000}, {"p3", 7000}, {"p5", 7000}, {"qxc", 2700}, {"kl8", 5300},
};
// A scratch folder under the working directory; fresh_database deletes and recreates it before
// every iteration, and main removes it after the run.
const std::filesystem::path kFolder = std::filesystem::current_path() / "sync_store_bench.tmp";
const std::string kDatabase = (kFolder / "data.db").string();

// One game's synthetic history: `lines` feeds the store functions and `rows` holds the matching
// values, in the order the raw baseline binds them.
struct Game {
  const LotterySource* source;
  std::vector<ResultLine> lines;
  std::vector<std::vector<StatementValue>> rows;  // what the store binds for each line
};

// Gives the JSON array of numbers[from, to). For {3, 7, 9} with from 1 and to 3 the result is
// "[7,9]"; from equal to to gives "[]".
std::string json(const std::vector<std::uint32_t>& numbers, size_t from, size_t to) {
  std::string text = "[";
  for (size_t i = from; i < to; ++i) text += (i > from ? "," : "") + std::to_string(numbers[i]);
  return text + "]";
}

// For each game in kDraws, finds its source in LOTTERY_SOURCES by code, so a code that is not
// listed leaves `source` null. Each draw gets a period counting up from 2003001, a date, numbers,
// and filler fields. The filler continues until the line is as long as the widest column needs.
std::vector<Game> make_history() {
  std::vector<Game> games;
  for (auto [code, draws] : kDraws) {
    const LotterySource* source = nullptr;
    for (const LotterySource& entry : LOTTERY_SOURCES) {
      if (entry.code == code) source = &entry;
    }
    unsigned fields = source->full_row_fields;  // full lines: every column read from the line
    for (const Column& column : source->columns) fields = std::max(fields, column.line_field + column.width);
    Game& game = games.emplace_back(Game{source, {}, {}});
    for (int draw = 0; draw < draws; ++draw) {
      std::string period = std::to_string(2003001 + draw);
      // Draw 400 gives year 2004, month 1 + 400 % 12 = 5 and day 1 + 400 % 28 = 9, so "20040509".
      // Days stop at 28, so each date exists.
      std::string date = fmt::format("{:04}{:02}{:02}", 2003 + draw / 365, 1 + draw % 12, 1 + draw % 28);
      ResultLine line = {period, date};
      std::vector<std::uint32_t> numbers;
      for (unsigned i = 0; i < source->number_count; ++i) {
        // The number always falls in 1..33. For draw 2 and i = 1, (14 + 5) % 33 + 1 = 20, written
        // as "20".
        numbers.push_back(1 + (draw * 7 + i * 5) % 33);
        line.push_back(fmt::format("{:02}", numbers.back()));
      }
      while (line.size() < fields) line.push_back(std::to_string(100000 + draw * 31 + line.size() * 977));

      // The first three values are the period, the normalized date and all the numbers as JSON.
      // Each column from the fourth on adds one value by its kind.
      std::vector<StatementValue> row = {period, normalize_draw_date(date), json(numbers, 0, numbers.size())};
      for (const Column& column : source->columns.subspan(3)) {
        if (column.kind == ColumnKind::BlueBall) {
          // The seventh number is bound as an integer, so a game with a BlueBall column needs at
          // least seven numbers.
          row.emplace_back(std::int64_t(numbers[6]));
        } else if (column.kind == ColumnKind::Text) {
          row.emplace_back(line[column.line_field]);
        } else {
          // The line starts with period and date ahead of the numbers, hence minus 2. With
          // line_field 8 and width 2, the slice is numbers[6, 8).
          const std::size_t first = column.line_field - 2;
          row.emplace_back(json(numbers, first, first + column.width));
        }
      }
      game.lines.push_back(std::move(line));
      game.rows.push_back(std::move(row));
    }
  }
  return games;
}

// Built on the first call and reused by all three benchmarks, so each one stores identical rows.
const std::vector<Game>& history() {
  static const std::vector<Game> games = make_history();
  return games;
}

// Leaves an empty folder holding only a database with the fixture schema, so every iteration
// inserts into empty tables.
void fresh_database() {
  std::filesystem::remove_all(kFolder);
  std::filesystem::create_directories(kFolder);
  auto connection = open_connection(kDatabase);
  sqlite3_exec(connection->get(), testing::fixture_schema_sql().c_str(), nullptr, nullptr, nullptr);
}

// The lines are copied while timing is paused, because they are moved into the store functions.
// The timed part opens the connection, stores every game and closes it.
void BM_StoreFunctions(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    fresh_database();
    std::vector<std::vector<ResultLine>> lines;
    for (const Game& game : history()) lines.push_back(game.lines);
    state.ResumeTiming();

    auto connection = open_connection(kDatabase);
    std::uint64_t stored = 0;
    for (size_t i = 0; i < history().size(); ++i) {
      const LotterySource& source = *history()[i].source;
      // ssq and dlt have their own store functions; every other game goes through
      // insert_other_records with its code and number count.
      auto count = source.code == "ssq" ? insert_ssq_records(*connection, std::move(lines[i]))
                   : source.code == "dlt"
                       ? insert_dlt_records(*connection, std::move(lines[i]))
                       : insert_other_records(*connection, source.code, std::move(lines[i]), source.number_count);
      // A failure marks the benchmark as errored but the loop goes on; value_or(0) counts that
      // game as zero rows.
      if (!count) state.SkipWithError(count.error().c_str());
      stored += count.value_or(0);
    }
    close_connection(std::move(*connection));
    benchmark::DoNotOptimize(stored);
  }
}

// `per_game`: one transaction for each game, as the store functions commit,
// instead of one for the whole history.
void raw_sqlite_baseline(benchmark::State& state, bool per_game) {
  // One prepared statement per game is bound, stepped and reset for each row. Timing covers the
  // open, the inserts, the commits and the close.
  for (auto _ : state) {
    state.PauseTiming();
    fresh_database();
    state.ResumeTiming();

    auto connection = open_connection(kDatabase);
    sqlite3* db = connection->get();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const Game& game : history()) {
      // With per_game, the previous game is committed and a new transaction begun before every
      // game but the first. Seven games thus take seven transactions, the last ending with the
      // final COMMIT.
      if (per_game && &game != &history().front()) {
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      }
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, insert_statement(*game.source, tallyvane::database::Row::Full).c_str(), -1, &statement,
                         nullptr);
      for (const auto& row : game.rows) {
        for (int index = 1; const StatementValue& value : row) {
          if (auto* text = std::get_if<std::string>(&value)) {
            // SQLITE_STATIC is enough because the row strings belong to the static history and
            // outlive the step. Bind indexes start at 1.
            sqlite3_bind_text(statement, index++, text->data(), int(text->size()), SQLITE_STATIC);
          } else {
            sqlite3_bind_int64(statement, index++, std::get<std::int64_t>(value));
          }
        }
        if (sqlite3_step(statement) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(statement);
      }
      sqlite3_finalize(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    close_connection(std::move(*connection));
  }
}

void BM_RawSqliteBaseline(benchmark::State& state) { raw_sqlite_baseline(state, false); }
void BM_RawSqlitePerGame(benchmark::State& state) { raw_sqlite_baseline(state, true); }

// Real time is used so that time spent waiting on file writes during commits is counted, which CPU
// time would leave out.
BENCHMARK(BM_StoreFunctions)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawSqliteBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawSqlitePerGame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The keys carry the "/real_time" suffix that UseRealTime adds, as main's lookups expect. With
  // repetitions, the last iteration run of a name wins.
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::filesystem::remove_all(kFolder);
  // operator[] gives 0 for a name that did not run, for example when filtered out, and the check
  // below then prints nothing.
  double store = reporter.times["BM_StoreFunctions/real_time"];
  double baseline = reporter.times["BM_RawSqliteBaseline/real_time"];
  double per_game = reporter.times["BM_RawSqlitePerGame/real_time"];
  if (store > 0 && baseline > 0 && per_game > 0) {
    // Example: 150 ms against 100 ms prints 1.50, which is just at the goal.
    fmt::print("store functions / raw SQLite in one transaction: {:.2f} (goal: at most 1.5)\n", store / baseline);
    fmt::print("store functions / raw SQLite with one transaction per game: {:.2f}\n", store / per_game);
  }
  benchmark::Shutdown();
  return 0;
}
