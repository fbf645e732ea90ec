#pragma once

#include <asio/awaitable.hpp>

#include <string>

#include "platform/app/call.h"

// The self-update commands as the dispatcher runs them.
namespace tallyvane::update {

asio::awaitable<app::Reply> check_update_manual_command();
asio::awaitable<app::Reply> check_update_command(app::AppHandle app);
asio::awaitable<app::Reply> download_update_command(app::AppHandle app, std::string url);
asio::awaitable<app::Reply> install_update_command(std::string installer_path);

}  // namespace tallyvane::update
