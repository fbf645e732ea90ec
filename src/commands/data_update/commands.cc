/*
 * Runs the two data-synchronisation commands. Each builds default SyncSettings in a local, and the
 * forced one first logs that a forced update was requested. Both then await sync_all_lottery_data
 * with those settings. A success becomes the reply text "true" or "false", and a failure passes
 * its error on as the reply's error.
 */
#include "commands/data_update/commands.h"

#include "commands/data_update/sync.h"

namespace tallyvane::data_update {

namespace {

constexpr std::string_view kForceRequested = "[DataUpdate] Force data update requested";

}  // namespace

asio::awaitable<app::Reply> detail::check_data_update(const SyncSettings& settings) {
  auto updated = co_await sync_all_lottery_data(settings);
  if (!updated) co_return std::unexpected(std::move(updated).error());
  // The success value is only tested for truth; nothing else of it reaches the reply.
  co_return std::string(*updated ? "true" : "false");
}

asio::awaitable<app::Reply> detail::force_data_update(const SyncSettings& settings) {
  settings.log(std::string(kForceRequested));
  co_return co_await check_data_update(settings);
}

// g++ 12 destroys temporaries of a co_await full-expression twice, so the
// settings live in a named local.
asio::awaitable<app::Reply> check_data_update_command() {
  const detail::SyncSettings settings;
  co_return co_await detail::check_data_update(settings);
}

asio::awaitable<app::Reply> force_data_update_command() {
  const detail::SyncSettings settings;
  co_return co_await detail::force_data_update(settings);
}

}  // namespace tallyvane::data_update
