#pragma once

#include <asio/awaitable.hpp>

#include <cstdint>
#include <string>

#include "platform/app/call.h"
#include "state/database/db_state.h"

// The query commands as the dispatcher runs them: decoded arguments in, the
// answer (JSON text or a message text) out.
namespace tallyvane::lottery {

asio::awaitable<app::Reply> get_lottery_types_command(database::DbState& db_state);
asio::awaitable<app::Reply> get_lottery_records_command(std::string lottery_type, std::uint64_t page,
                                                        std::uint64_t page_size, bool sort_desc,
                                                        database::DbState& db_state);
asio::awaitable<app::Reply> get_default_data_dir_command();

}  // namespace tallyvane::lottery
