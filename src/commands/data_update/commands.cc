#include "commands/data_update/commands.h"

namespace tallyvane::data_update {

// FIXME: the synchronisation lands with its own change.
asio::awaitable<app::Reply> check_data_update_command() {
  co_return std::unexpected(std::string("check_data_update is not available yet"));
}

asio::awaitable<app::Reply> force_data_update_command() {
  co_return std::unexpected(std::string("force_data_update is not available yet"));
}

}  // namespace tallyvane::data_update
