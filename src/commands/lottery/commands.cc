#include "commands/lottery/commands.h"

namespace tallyvane::lottery {

// FIXME: the bodies land with the draw-history store.
asio::awaitable<app::Reply> get_lottery_types_command(database::DbState&) {
  co_return std::unexpected(std::string("get_lottery_types is not available yet"));
}

asio::awaitable<app::Reply> get_lottery_records_command(std::string, std::uint64_t, std::uint64_t, bool,
                                                        database::DbState&) {
  co_return std::unexpected(std::string("get_lottery_records is not available yet"));
}

asio::awaitable<app::Reply> get_default_data_dir_command() {
  co_return std::unexpected(std::string("get_default_data_dir is not available yet"));
}

}  // namespace tallyvane::lottery
