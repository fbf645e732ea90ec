#include "commands/update/commands.h"

namespace tallyvane::update {

// FIXME: the self-update lands with its own change.
asio::awaitable<app::Reply> check_update_manual_command() {
  co_return std::unexpected(std::string("check_update_manual is not available yet"));
}

asio::awaitable<app::Reply> check_update_command(app::AppHandle) {
  co_return std::unexpected(std::string("check_update is not available yet"));
}

asio::awaitable<app::Reply> download_update_command(app::AppHandle, std::string) {
  co_return std::unexpected(std::string("download_update is not available yet"));
}

asio::awaitable<app::Reply> install_update_command(std::string) {
  co_return std::unexpected(std::string("install_update is not available yet"));
}

}  // namespace tallyvane::update
