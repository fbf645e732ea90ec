#pragma once

#include <asio/awaitable.hpp>

#include "platform/app/call.h"

// The synchronisation commands as the dispatcher runs them.
namespace tallyvane::data_update {

asio::awaitable<app::Reply> check_data_update_command();
asio::awaitable<app::Reply> force_data_update_command();

namespace detail {
struct SyncSettings;
// The commands with the run's settings given (tests shorten the pause).
asio::awaitable<app::Reply> check_data_update(const SyncSettings& settings);
asio::awaitable<app::Reply> force_data_update(const SyncSettings& settings);
}  // namespace detail

}  // namespace tallyvane::data_update
