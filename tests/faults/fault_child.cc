// A second process for the fault tests, so that a run can be killed or a
// lock held from outside the test's own process:
//   fault_child sync <folder> <base-url> [unprivileged]
//     runs one synchronisation in <folder> against <base-url>, without
//     pauses; with "unprivileged" it first gives up root for the "nobody"
//     ids, so that file permissions apply. Exits 0 when the run answered true.
//   fault_child query <folder> [unprivileged] <name> <json arguments> ...
//     makes the calls one after another in <folder> through the program's
//     dispatcher and writes each answer as "value: <json>" or
//     "message: <text>".
//   fault_child small-disk <bytes> <folder> <base-url>
//     the same synchronisation on a tmpfs of <bytes>, in a mount namespace of
//     its own, with a copy of <folder>/data.db; afterwards the copy is saved
//     as <folder>/stored.db. Exits 3 when no tmpfs can be mounted here.
//   fault_child hold-lock <data.db>
//     takes an exclusive lock on <data.db>, writes "locked" and keeps it
//     until its standard input ends.
#include <fmt/format.h>
#include <grp.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "commands/data_update/sync.h"
#include "commands/data_update/testing/small_disk.h"
#include "lib/dispatch.h"
#include "lib/startup.h"
#include "platform/app/application.h"
#include "platform/app/testing/call_and_wait.h"
#include "platform/tasks/testing/run_to_end.h"

namespace {

constexpr unsigned kNobody = 65534;

bool enter(const char* folder, bool unprivileged) {
  if (chdir(folder) != 0) return false;
  if (!unprivileged || getuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

int sync(const char* folder, const char* base_url, bool unprivileged) {
  if (!enter(folder, unprivileged)) return 2;
  tallyvane::data_update::detail::SyncSettings settings;
  settings.base_url = base_url;
  settings.pause = std::chrono::milliseconds(0);
  // Long enough for a result file at its bound on a busy machine.
  settings.request_timeout = std::chrono::seconds(120);
  // 0 when the run counted records; 1 when it counted none or failed.
  auto answer = tallyvane::tasks::run_to_end(tallyvane::data_update::detail::sync_all_lottery_data(settings));
  return answer && *answer ? 0 : 1;
}

int sync_on_small_disk(const char* bytes, const char* folder, const char* base_url) {
  // Mounted before any thread starts, so every thread of the run sees it.
  auto disk = tallyvane::data_update::testing::SmallDisk::mount(std::stoul(bytes));
  if (!disk) {
    fmt::print("cannot mount a small disk: {}\n", disk.error());
    return 3;
  }
  std::filesystem::path outside(folder);
  std::filesystem::path inside = (*disk)->path();
  std::filesystem::copy_file(outside / "data.db", inside / "data.db");
  int answer = sync(inside.c_str(), base_url, false);
  std::filesystem::current_path(outside);
  std::filesystem::copy_file(inside / "data.db", outside / "stored.db");
  return answer;
}

int query(const char* folder, bool unprivileged, std::span<char*> calls) {
  if (!enter(folder, unprivileged)) return 2;
  tallyvane::app::Builder builder;
  builder.setup(tallyvane::lib::setup_app).invoke_handler(tallyvane::lib::dispatch_command);
  auto application = builder.build(tallyvane::config::build_app_context({}));
  if (!application || !(*application)->run_setup()) return 2;
  for (size_t i = 0; i + 1 < calls.size(); i += 2) {
    std::promise<tallyvane::app::Reply> answered;
    auto reply = answered.get_future();
    (*application)
        ->handle_call(tallyvane::app::Call{
            .name = calls[i],
            .args = nlohmann::json::parse(calls[i + 1]),
            .reply = tallyvane::app::ReplyChannel([&](tallyvane::app::Reply r) { answered.set_value(std::move(r)); }),
            .app = (*application)->handle()});
    auto answer = reply.get();
    fmt::print("{}\n", answer ? "value: " + *answer : "message: " + answer.error());
    std::fflush(stdout);
  }
  return 0;
}

int hold_lock(const char* path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 2;
  if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return 2;
  fmt::print("locked\n");
  std::fflush(stdout);
  char buffer[64];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "sync" && (argc == 4 || argc == 5))
    return sync(argv[2], argv[3], argc == 5 && std::string(argv[4]) == "unprivileged");
  if (mode == "query" && argc >= 3) {
    bool unprivileged = argc > 3 && std::string(argv[3]) == "unprivileged";
    return query(argv[2], unprivileged, std::span<char*>(argv + 3 + unprivileged, argv + argc));
  }
  if (mode == "hold-lock" && argc == 3) return hold_lock(argv[2]);
  if (mode == "small-disk" && argc == 5) return sync_on_small_disk(argv[2], argv[3], argv[4]);
  fmt::print(stderr,
             "usage: fault_child sync <folder> <base-url> [unprivileged] | query <folder> [unprivileged] <name> "
             "<json> ... | hold-lock <data.db> | small-disk <bytes> <folder> <base-url>\n");
  return 2;
}
