#pragma once

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commands/data_update/commands.h"
#include "commands/data_update/sources.h"
#include "commands/data_update/store.h"
#include "commands/data_update/sync.h"
#include "commands/data_update/testing/test_fixture.h"
#include "lib/dispatch.h"
#include "lib/startup.h"
#include "platform/app/application.h"
#include "platform/app/testing/call_and_wait.h"
#include "platform/tasks/testing/run_to_end.h"

extern char** environ;

// What the fault tests share: result files, a picture of what data.db holds,
// the command channel of a real application, and a child process to run a
// synchronisation, queries or a lock in.
namespace tallyvane::faults {

using data_update::LOTTERY_SOURCES;
using data_update::LotterySource;
using data_update::testing::make_line;
using data_update::testing::number_count_of;
using data_update::testing::rows;
using data_update::testing::single;

using Rows = std::vector<std::vector<std::string>>;

// The field count of a line that fills every column of `code`'s table.
inline unsigned full_line_fields(std::string_view code) {
  return std::max(database::find_game(code)->full_row_fields, code == "kl8" ? 122u : 0u);
}

// A result file of `count` full lines for `code`, periods from `first_period`.
inline std::string result_file(std::string_view code, int count, int first_period) {
  unsigned fields = full_line_fields(code);
  std::string text;
  for (int i = 0; i < count; ++i) {
    auto line = make_line(std::to_string(first_period + i), number_count_of(code), fields);
    text += fmt::format("{}\n", fmt::join(line, " "));
  }
  return text;
}

// Stores `count` draws of one game through the program's own store, with
// periods from `first_period`.
inline void store_game_draws(const database::Connection& db, const LotterySource& source, int count, int first_period) {
  std::vector<data_update::ResultLine> lines;
  unsigned fields = full_line_fields(source.code);
  for (int i = 0; i < count; ++i)
    lines.push_back(make_line(std::to_string(first_period + i), source.number_count, fields));
  std::expected<std::uint64_t, std::string> stored;
  if (source.code == "ssq") {
    stored = data_update::insert_ssq_records(db, std::move(lines));
  } else if (source.code == "dlt") {
    stored = data_update::insert_dlt_records(db, std::move(lines));
  } else {
    stored = data_update::insert_other_records(db, source.code, std::move(lines), source.number_count);
  }
  ASSERT_TRUE(stored.has_value()) << stored.error();
}

inline void store_draws(const database::Connection& db, int count, int first_period) {
  for (const LotterySource& source : LOTTERY_SOURCES) store_game_draws(db, source, count, first_period);
}

// Every row of every game's table and of sync_status, in a fixed order.
inline std::map<std::string, Rows> contents(sqlite3* db) {
  std::map<std::string, Rows> tables;
  for (const LotterySource& source : LOTTERY_SOURCES)
    tables[std::string(source.code)] = rows(db, fmt::format("SELECT * FROM {} ORDER BY period", source.code));
  tables["sync_status"] = rows(db, "SELECT * FROM sync_status ORDER BY lottery_type");
  return tables;
}

inline std::map<std::string, Rows> contents(const std::filesystem::path& path) {
  auto connection = database::open_connection(path.string());
  EXPECT_TRUE(connection.has_value());
  return connection ? contents(connection->get()) : std::map<std::string, Rows>{};
}

// The first period of the draws a data.db holds before a fault.
constexpr int kStoredBefore = 2023001;

// A new data.db at `path` holding three draws of every game from
// kStoredBefore on; returns what it holds.
inline std::map<std::string, Rows> create_database_with_draws(const std::filesystem::path& path) {
  database::Connection db = data_update::testing::create_database(path);
  store_draws(db, 3, kStoredBefore);
  return contents(db.get());
}

// True when every row of `before` is in `after`, unchanged.
inline bool keeps_every_row(const Rows& before, const Rows& after) {
  for (const auto& row : before) {
    if (std::find(after.begin(), after.end(), row) == after.end()) return false;
  }
  return true;
}

// A synchronisation run against `base_url` with a short pause, its log kept.
// Its request time-out only ends a hang: the faults it meets are the
// server's, never the machine's speed.
struct LoggedSync {
  data_update::detail::SyncSettings settings;
  std::vector<std::string> log;

  explicit LoggedSync(std::string base_url) {
    settings.base_url = std::move(base_url);
    settings.pause = std::chrono::milliseconds(1);
    settings.request_timeout = std::chrono::seconds(120);
    settings.log = [this](const std::string& line) { log.push_back(line); };
  }
  LoggedSync(const LoggedSync&) = delete;
  LoggedSync& operator=(const LoggedSync&) = delete;

  // The run as the start-up check answers it: "true", "false" or a rejection.
  app::Reply run() { return tasks::run_to_end(data_update::detail::check_data_update(settings)); }
  std::vector<std::string> lines_with(std::string_view part) const {
    std::vector<std::string> found;
    for (const std::string& line : log)
      if (line.find(part) != std::string::npos) found.push_back(line);
    return found;
  }
  std::string text() const { return fmt::format("{}\n", fmt::join(log, "\n")); }
};

// After a run in which `failed_game` alone failed, each of the other six
// games serving four new draws: those are stored beside the rows of
// `before` and recorded in sync_status; the failed game's table is as it
// was, and it has no sync_status row.
// The failed game keeps its old rows and the `failed_game_kept` new ones that
// came before its failure.
inline void expect_the_others_stored(const LoggedSync& sync, const std::filesystem::path& data_db,
                                     const std::map<std::string, Rows>& before, std::string_view failed_game,
                                     size_t failed_game_kept = 0) {
  EXPECT_EQ(sync.lines_with("Synced 4 records").size(), 6u) << sync.text();
  EXPECT_EQ(sync.lines_with("Total records updated: 24").size(), 1u) << sync.text();

  std::map<std::string, Rows> after = contents(data_db);
  for (const LotterySource& source : LOTTERY_SOURCES) {
    const Rows& was = before.at(std::string(source.code));
    const Rows& is = after[std::string(source.code)];
    if (source.code == failed_game && failed_game_kept == 0) {
      EXPECT_EQ(is, was) << "the failed game's table is untouched";
    } else if (source.code == failed_game) {
      EXPECT_TRUE(keeps_every_row(was, is)) << source.code;
      EXPECT_EQ(is.size(), was.size() + failed_game_kept) << "the rows before the failure are kept";
    } else {
      EXPECT_TRUE(keeps_every_row(was, is)) << source.code;
      EXPECT_EQ(is.size(), was.size() + 4) << source.code;
    }
  }
  auto connection = database::open_connection(data_db.string());
  ASSERT_TRUE(connection.has_value());
  EXPECT_EQ(single(connection->get(), "SELECT count(*) FROM sync_status"), "6");
  std::string failed_rows = fmt::format("SELECT count(*) FROM sync_status WHERE lottery_type = '{}'", failed_game);
  EXPECT_EQ(single(connection->get(), failed_rows), "0");
}

// The program's application and dispatcher, without a window: calls go in as
// the web-view facility hands them over.
class CommandChannel {
 public:
  explicit CommandChannel(config::AppContext context = config::build_app_context({})) {
    app::Builder builder;
    builder.setup(lib::setup_app).invoke_handler(lib::dispatch_command);
    application_ = std::move(*builder.build(std::move(context)));
    EXPECT_TRUE(application_->run_setup().has_value());
  }

  // Hands one call over; `answer` receives its reply on some thread.
  void post(std::string name, nlohmann::json args, app::ReplyChannel::Sink answer) {
    application_->handle_call(app::Call{.name = std::move(name),
                                        .args = std::move(args),
                                        .reply = app::ReplyChannel(std::move(answer)),
                                        .app = application_->handle()});
  }

  // One call; its reply when it comes.
  std::future<app::Reply> call(std::string name, nlohmann::json args) {
    auto answered = std::make_shared<std::promise<app::Reply>>();
    auto reply = answered->get_future();
    post(std::move(name), std::move(args), [answered](app::Reply r) { answered->set_value(std::move(r)); });
    return reply;
  }
  // One call, waited for at most two minutes.
  app::Reply answer(std::string name, nlohmann::json args) {
    return app::call_and_wait(*application_, std::move(name), std::move(args));
  }

 private:
  std::unique_ptr<app::Application> application_;
};

// The fault_child program (see fault_child.cc), its standard output and error
// read from one pipe, its standard input written through another.
class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> args) {
    args.insert(args.begin(), FAULT_CHILD_PROGRAM);
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    for (int fd : {input[0], input[1], output[0], output[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    output_ = output[0];
    if (spawned != 0) throw std::runtime_error("posix_spawn failed");
  }
  ~ChildProcess() {
    close_input();
    close(output_);
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next line the child writes, without its line break; nullopt when
  // none comes within `limit` or the child closed its output.
  std::optional<std::string> read_line(std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (size_t end = buffered_.find('\n'); end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        transcript_ += line + "\n";
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd wait{output_, POLLIN, 0};
      if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      ssize_t got = read(output_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffered_.append(chunk, static_cast<size_t>(got));
    }
  }

  // Reads lines until one contains `part`; false when none does in time.
  bool wait_for(std::string_view part, std::chrono::milliseconds limit = std::chrono::seconds(120)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (auto line = read_line(
               std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()))) {
      if (line->find(part) != std::string::npos) return true;
    }
    return false;
  }

  void close_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }
  void kill_now() { ::kill(pid_, SIGKILL); }
  bool running() {
    if (status_) return false;
    int status = 0;
    if (wait4(pid_, &status, WNOHANG, &usage_) == 0) return true;
    status_ = status;
    return false;
  }

  // Waits for the child to end; its wait status.
  int wait() {
    if (!status_) {
      int status = 0;
      wait4(pid_, &status, 0, &usage_);
      status_ = status;
    }
    return *status_;
  }
  // The most memory the child held resident, in KiB, once it has ended.
  long peak_resident_kib() {
    wait();
    return usage_.ru_maxrss;
  }
  // Every line read so far, then whatever the child writes until it ends.
  std::string transcript() {
    while (read_line()) {
    }
    return transcript_ + buffered_;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffered_;
  std::string transcript_;
  std::optional<int> status_;
  rusage usage_{};
};

}  // namespace tallyvane::faults
