// Synchronisation runs in which memory runs out for one game: while its file
// is read, or while its rows are stored. The game fails with the step's
// message, keeps the rows stored before the failure, and the run goes on with
// the next one.
#include <gtest/gtest.h>

#include <optional>

#include "draw_server.h"
#include "fault_fixture.h"
#include "testing/allocation_limit.h"
#include "testing/temp_dir.h"

namespace tallyvane::faults {
namespace {

using ScratchDirectory = test_support::CurrentTempDir;
using test_support::AllocationLimit;
using test_support::LimitedThreads;

constexpr int kServed = 2024001;  // periods the server publishes

// Lines of three one-byte fields: the run keeps each as a line of its own,
// and their list takes four times the bytes of their text.
std::string three_field_lines(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "1 2 3\n";
  return text;
}

// Four p3 draws; the second one's sales field has `bytes` bytes, which the
// store copies into the values of its row.
std::string p3_file_with_a_long_field(size_t bytes) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    auto line = make_line(std::to_string(kServed + i), 3, full_line_fields("p3"));
    if (i == 1) line[5] = std::string(bytes, 's');
    text += fmt::format("{}\n", fmt::join(line, " "));
  }
  return text;
}

// The limit holds on the run's own thread only, from the log line that
// starts with `from` until the game's outcome is logged: the transfer's
// thread and the other games allocate freely.
TEST(SyncOutOfMemory, FailsTheGameAndStoresTheOthers) {
  constexpr size_t kMiB = 1 << 20;
  struct Case {
    const char* name;
    std::string_view game;
    std::string file;  // served for the game
    std::string from;
    size_t refused_from;  // the size of the smallest allocation refused
    std::string message;
    std::vector<std::string> kept = {};  // the game's served periods stored after the run
  };
  const Case cases[] = {
      {"decoding a response longer than the limit", "ssq", result_file("ssq", 4, kServed) + std::string(4 * kMiB, '\n'),
       "[DataUpdate] Fetching ssq data from: ", kMiB, "Failed to read response: std::bad_alloc"},
      // The text (1.2 MB) is decoded within the limit, its list of lines
      // (4.8 MB) is not.
      {"listing lines that take more than the limit", "dlt", three_field_lines(200'000),
       "[DataUpdate] Fetching dlt data from: ", 2400'000, "Failed to read response: std::bad_alloc"},
      {"storing a row longer than the limit",
       "p3",
       p3_file_with_a_long_field(4 * kMiB),
       "[DataUpdate] Fetched 4 records for p3",
       kMiB,
       "Failed to insert p3 record: std::bad_alloc",
       {std::to_string(kServed)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    const std::map<std::string, Rows> before = create_database_with_draws("data.db");
    DrawServer server;
    for (const LotterySource& source : LOTTERY_SOURCES) {
      server.put_file(std::string(source.file_name),
                      source.code == c.game ? c.file : result_file(source.code, 4, kServed));
    }

    LoggedSync sync(server.url());
    std::optional<AllocationLimit> limit;
    sync.settings.log = [&](const std::string& line) {
      if (line.starts_with("[DataUpdate] Failed to sync ") || line.find(": Synced ") != std::string::npos) {
        limit.reset();
      }
      sync.log.push_back(line);
      if (line.starts_with(c.from)) limit.emplace(c.refused_from, LimitedThreads::Calling);
    };
    EXPECT_EQ(sync.run(), app::Reply("true")) << sync.text();
    limit.reset();

    const database::Game* failed = database::find_game(c.game);
    EXPECT_EQ(sync.lines_with("Failed to sync"),
              std::vector<std::string>{fmt::format("[DataUpdate] Failed to sync {}: {}", failed->name, c.message)})
        << sync.text();
    expect_the_others_stored(sync, scratch.path() / "data.db", before, c.game, c.kept.size());
    std::vector<std::string> kept;
    std::map<std::string, Rows> after = contents(scratch.path() / "data.db");
    for (const auto& row : after[std::string(c.game)]) {
      if (std::stoi(row[0]) >= kServed) kept.push_back(row[0]);
    }
    EXPECT_EQ(kept, c.kept) << "the draws before the one that failed, and none from it on";
  }
}

}  // namespace
}  // namespace tallyvane::faults
