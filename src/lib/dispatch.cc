/*
 * Maps each of the program's nine command names to a coroutine runner. The runner reads the
 * command's arguments and managed state, then awaits the command body. dispatch_command looks the
 * name up and moves the call into a detached task. run_task awaits the runner, turns a thrown
 * std::exception into an error reply, and sends the result through the call's reply channel.
 */
#include "lib/dispatch.h"

#include <fmt/format.h>

#include <array>
#include <exception>
#include <string>
#include <string_view>

#include "commands/data_update/commands.h"
#include "commands/lottery/commands.h"
#include "commands/update/commands.h"
#include "lib/arguments.h"
#include "platform/tasks/runtime.h"
#include "state/database/db_state.h"

namespace tallyvane::lib {

namespace {

using app::Call;
using app::Reply;

// Reads an input of the command layer (managed state) by its type.
template <typename T>
std::expected<T*, std::string> state_input(const Call& call, std::string_view field) {
  // Looks the state up by type on the application; null means it was never managed, and the
  // message names both the field and the command.
  if (T* state = call.app.state<T>()) return state;
  return std::unexpected(fmt::format(
      "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command", field,
      call.name));
}

// Bodies that take arguments by value are started into a named awaitable
// before they are awaited: g++ 12 destroys the temporaries of a co_await
// full-expression twice.
//
// Each runner reads the command's inputs in the order of the command table
// and stops at the first that cannot be read; the body runs only after all.
#define TRY_INPUT(var, expr) \
  auto var = (expr);         \
  if (!var) co_return std::unexpected(std::move(var).error())

asio::awaitable<Reply> run_get_lottery_types(const Call& call) {
  TRY_INPUT(db_state, state_input<database::DbState>(call, "dbState"));
  // db_state holds an expected of a pointer, so one star unwraps the expected and the second
  // reaches the state itself.
  co_return co_await lottery::get_lottery_types_command(**db_state);
}

asio::awaitable<Reply> run_get_lottery_records(const Call& call) {
  // With this order, {"page": 1, "sortDesc": true} is refused for lotteryType and not for anything
  // after it.
  TRY_INPUT(lottery_type, text_argument(call.args, call.name, "lotteryType"));
  TRY_INPUT(page, u64_argument(call.args, call.name, "page"));
  TRY_INPUT(page_size, u64_argument(call.args, call.name, "pageSize"));
  TRY_INPUT(sort_desc, bool_argument(call.args, call.name, "sortDesc"));
  TRY_INPUT(db_state, state_input<database::DbState>(call, "dbState"));
  // The text argument is moved into the body because it is not used again; the numbers and the
  // flag are plain copies.
  auto body = lottery::get_lottery_records_command(std::move(*lottery_type), *page, *page_size, *sort_desc, **db_state);
  co_return co_await std::move(body);
}

asio::awaitable<Reply> run_get_default_data_dir(const Call&) {
  co_return co_await lottery::get_default_data_dir_command();
}

asio::awaitable<Reply> run_check_data_update(const Call&) {
  co_return co_await data_update::check_data_update_command();
}

asio::awaitable<Reply> run_force_data_update(const Call&) {
  co_return co_await data_update::force_data_update_command();
}

asio::awaitable<Reply> run_check_update_manual(const Call&) {
  co_return co_await update::check_update_manual_command();
}

// Unlike check_update_manual, this body is handed the application.
asio::awaitable<Reply> run_check_update(const Call& call) { co_return co_await update::check_update_command(call.app); }

asio::awaitable<Reply> run_download_update(const Call& call) {
  TRY_INPUT(url, text_argument(call.args, call.name, "url"));
  auto body = update::download_update_command(call.app, std::move(*url));
  co_return co_await std::move(body);
}

asio::awaitable<Reply> run_install_update(const Call& call) {
  TRY_INPUT(installer_path, text_argument(call.args, call.name, "installerPath"));
  auto body = update::install_update_command(std::move(*installer_path));
  co_return co_await std::move(body);
}

#undef TRY_INPUT

struct Command {
  std::string_view name;
  asio::awaitable<Reply> (*run)(const Call&);
};

// The page's command names must equal these strings byte for byte. A new command needs its runner,
// a row here and a larger array size.
constexpr std::array<Command, 9> kCommands{{
    {"get_lottery_types", run_get_lottery_types},
    {"get_lottery_records", run_get_lottery_records},
    {"get_default_data_dir", run_get_default_data_dir},
    {"check_data_update", run_check_data_update},
    {"force_data_update", run_force_data_update},
    {"check_update_manual", run_check_update_manual},
    {"check_update", run_check_update},
    {"download_update", run_download_update},
    {"install_update", run_install_update},
}};

// Exact byte comparison: no trimming, case folding or prefix matching.
const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands) {
    // string_view compares every byte, so "get_lottery_types" followed by a NUL does not match;
    // the size test only rejects early.
    if (command.name.size() == name.size() && command.name == name) return &command;
  }
  return nullptr;
}

// call is taken by value so that the detached task owns it after dispatch_command returns; command
// points into the static table, which outlives the task.
asio::awaitable<void> run_task(const Command* command, Call call) {
  Reply reply;
  try {
    reply = co_await command->run(call);
  } catch (const std::exception& error) {
    reply = std::unexpected(fmt::format("command {} failed: {}", call.name, error.what()));
  }
  // Sent after the try block, so a normal return and a caught exception both reach this one send.
  call.reply.send(std::move(reply));
}

}  // namespace

bool dispatch_command(Call& call) {
  const Command* command = find_command(call.name);
  // The call is moved only after a name is found, so a rejected call is still intact for the
  // caller.
  if (!command) return false;
  tasks::spawn_detached(run_task(command, std::move(call)));
  return true;
}

}  // namespace tallyvane::lib
